#include "wrapper/GetVarWrapper.h"

#include <sstream>

#include "util/Strings.h"
#include "wrapper/Action.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

namespace {

// Destroys a result object once when the read ends, on every path.
class ResultObject {
public:
    explicit ResultObject(const FmApi& api) : api_(api), handle_(api.createResultObject()) {}
    ~ResultObject() {
        if (handle_) (void)api_.destroyResultObject(handle_);
    }
    ResultObject(const ResultObject&) = delete;
    ResultObject& operator=(const ResultObject&) = delete;
    void* handle() const { return handle_; }

private:
    const FmApi& api_;
    void* handle_;
};

}  // namespace

GetVarWrapper::ConversionError::ConversionError(const std::string& item,
                                                const std::string& typeName)
    : Error("Cannot convert '" + item + "' to '" + typeName + "'") {}

std::string GetVarWrapper::getString(const std::string& name) {
    const FmApi& api = wrapper->api();
    ResultObject result(api);
    std::string nameText = name;
    {
        Action<const std::int32_t&, char*, void*> action(
            "getVariableResultObj", api.getVariableResultObject, devNum, nameText.data(),
            result.handle());
        wrapper->execute(action);
    }
    const std::int32_t length = api.getResultObjectLength(result.handle());
    const char* bytes = api.getResultObjectString(result.handle());
    // A negative length or a missing text from the library reads as empty.
    if (length <= 0 || !bytes) return {};
    return std::string(bytes, static_cast<std::size_t>(length));
}

std::vector<std::string> GetVarWrapper::getItems(const std::string& name) {
    return split(getString(name), ';');
}

template <>
std::int32_t GetVarWrapper::convert<std::int32_t>(const std::string& item) {
    std::istringstream in(item);
    std::int32_t value = 0;
    in >> value;
    if (!in.fail()) return value;
    if (item == "null") return 0;
    // The same type name on every platform.
    throw ConversionError(item, "$i");
}

}  // namespace Zorv
