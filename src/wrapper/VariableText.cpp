/*
 * Splits a variable's text into items and converts one item to a number.
 */
#include "wrapper/VariableText.h"

#include <sstream>

#include "util/Strings.h"

namespace Zorv {

template <>
std::int32_t convertItem<std::int32_t>(const std::string& item) {
    std::istringstream in(item);
    std::int32_t value = 0;
    in >> value;
    // 2147483648 fails too, so the clamped value the stream stores is not returned.
    if (!in.fail()) return value;
    if (item == "null") return 0;
    // The same type name on every platform.
    throw ItemConversionError(item, "$i");
}

std::vector<std::string> VariableText::items() const { return split(text, ';'); }

}  // namespace Zorv
