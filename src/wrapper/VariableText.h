#pragma once
// A PPEKK variable's text as one read gave it (Windows-1250 bytes, taken
// as they came), and its items: a plain value that Wrapper::readVariable
// makes and that is parsed without asking the PPEKK again. Items are
// separated by ";" and counted from 0; n separators give n + 1 items, so
// an empty text holds one empty item.

#include <cstdint>
#include <string>
#include <vector>

#include "errors/Errors.h"

namespace Zorv {

// One item's value. For std::int32_t: a decimal number read as a string
// stream reads it (leading blanks skipped, an optional sign, whatever
// follows the digits ignored), or 0 for exactly "null"; a number outside
// the type's range is not a number.
template <typename T>
T convertItem(const std::string& item);
template <>
std::int32_t convertItem<std::int32_t>(const std::string& item);

struct VariableText {
    std::string name;
    std::string text;

    std::vector<std::string> items() const;
    // The item at `position`, converted: RangeError "Function <name> did
    // not return anything at index <position>" when there are too few,
    // ItemConversionError when it is no number.
    template <typename T>
    T item(std::uint32_t position) const;
};

template <typename T>
T VariableText::item(std::uint32_t position) const {
    const std::vector<std::string> all = items();
    if (all.size() <= position) {
        throw RangeError("Function " + name + " did not return anything at index " + std::to_string(position));
    }
    return convertItem<T>(all[position]);
}

}  // namespace Zorv
