/*
 * Forwards reads to Wrapper::readVariable with the stored device number; two calls for one
 * variable ask the PPEKK twice.
 */
#include "wrapper/GetVarWrapper.h"

#include "wrapper/Wrapper.h"

namespace Zorv {

VariableText GetVarWrapper::read(const std::string& name) { return wrapper->readVariable(name, devNum); }

std::string GetVarWrapper::getString(const std::string& name) { return read(name).text; }

std::vector<std::string> GetVarWrapper::getItems(const std::string& name) { return read(name).items(); }

}  // namespace Zorv
