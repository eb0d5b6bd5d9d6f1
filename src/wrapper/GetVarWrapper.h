#pragma once
// The reader of PPEKK variables for the front ends: a variable as its whole
// text, as its ";"-separated items, or as one item converted. Each read is
// Wrapper::readVariable's, the one read path, with this reader's device
// number; the items are VariableText's. A small value, copied freely; one
// thread at a time, as its wrapper.

#include <cstdint>
#include <string>
#include <vector>

#include "wrapper/VariableText.h"

namespace Zorv {

class Wrapper;

class GetVarWrapper {
public:
    using ConversionError = ItemConversionError;

    GetVarWrapper(std::int32_t devNum, Wrapper* wrapper) : devNum(devNum), wrapper(wrapper) {}

    // One read each, through the wrapper's executor.
    VariableText read(const std::string& name);
    std::string getString(const std::string& name);
    std::vector<std::string> getItems(const std::string& name);
    // The item at `position` (from 0); RangeError when there are too few.
    template <typename T>
    T get(const std::string& name, std::uint32_t position) {
        return read(name).template item<T>(position);
    }
    template <typename T>
    static T convert(const std::string& item) {
        return convertItem<T>(item);
    }

    std::int32_t devNum;
    Wrapper* wrapper;
};

}  // namespace Zorv
