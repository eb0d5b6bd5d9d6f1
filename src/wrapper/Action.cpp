#include "wrapper/Action.h"

namespace Zorv {

std::string FunctionWrap::requestText() {
    std::ostringstream out;
    out << name << '(' << argumentsText() << ')';
    return out.str();
}

std::string FunctionWrap::traceText() {
    std::ostringstream out;
    out << name << '(' << argumentsTraceText() << ')';
    return out.str();
}

}  // namespace Zorv
