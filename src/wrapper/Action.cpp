#include "wrapper/Action.h"

namespace Zorv {

std::string FunctionWrap::requestText() {
    std::ostringstream out;
    out << name << '(' << argumentsText() << ')';
    return out.str();
}

}  // namespace Zorv
