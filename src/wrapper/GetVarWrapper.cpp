#include "wrapper/GetVarWrapper.h"

#include "config/Config.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

// Here rather than beside the wrapper's other operations: the reader is
// built on the wrapper, and the wrapper needs nothing of it.
GetVarWrapper Wrapper::getVarWrapper() { return GetVarWrapper(config->devNum, this); }

VariableText GetVarWrapper::read(const std::string& name) { return wrapper->readVariable(name, devNum); }

std::string GetVarWrapper::getString(const std::string& name) { return read(name).text; }

std::vector<std::string> GetVarWrapper::getItems(const std::string& name) { return read(name).items(); }

}  // namespace Zorv
