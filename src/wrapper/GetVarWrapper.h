#pragma once
// Reads PPEKK variables through result objects: as the whole text, as
// ";"-separated items, or as one item converted. Every read runs as an
// action under the wrapper's executor and destroys its result object once
// on every path.

#include <cstdint>
#include <string>
#include <vector>

#include "errors/Errors.h"

namespace Zorv {

class Wrapper;

class GetVarWrapper {
public:
    class ConversionError : public Error {
    public:
        ConversionError(const std::string& item, const std::string& typeName);
        ~ConversionError() override = default;
    };

    GetVarWrapper(std::int32_t devNum, Wrapper* wrapper) : devNum(devNum), wrapper(wrapper) {}

    std::string getString(const std::string& name);
    std::vector<std::string> getItems(const std::string& name);
    // The item at `position` (from 0); RangeError when there are too few.
    template <typename T>
    T get(const std::string& name, std::uint32_t position);
    template <typename T>
    static T convert(const std::string& item);
    // The item at `position` of `items`, the items of variable `name`,
    // converted: what get gives for a text already read.
    template <typename T>
    static T itemAt(const std::string& name, const std::vector<std::string>& items, std::uint32_t position);

    std::int32_t devNum;
    Wrapper* wrapper;
};

template <>
std::int32_t GetVarWrapper::convert<std::int32_t>(const std::string& item);

template <typename T>
T GetVarWrapper::get(const std::string& name, std::uint32_t position) {
    return itemAt<T>(name, getItems(name), position);
}

template <typename T>
T GetVarWrapper::itemAt(const std::string& name, const std::vector<std::string>& items, std::uint32_t position) {
    if (items.size() <= position) {
        throw RangeError("Function " + name + " did not return anything at index " +
                         std::to_string(position));
    }
    return convert<T>(items[position]);
}

}  // namespace Zorv
