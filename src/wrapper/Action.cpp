/*
 * Builds an action's texts afresh at each call, from its current arguments.
 */
#include "wrapper/Action.h"

namespace Zorv {

std::string FunctionWrap::requestText() { return name + ("(" + argumentsText() + ")"); }

std::string FunctionWrap::traceText() { return name + ("(" + argumentsTraceText() + ")"); }

}  // namespace Zorv
