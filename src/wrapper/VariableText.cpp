#include "wrapper/VariableText.h"

#include "ppekk/ErrorRecord.h"
#include "util/Strings.h"

namespace Zorv {

template <>
std::int32_t convertItem<std::int32_t>(const std::string& item) {
    // One reading of a number for every reader of the PPEKK's items, the
    // simulator's included.
    if (const auto value = Ppekk::itemNumber(item)) return *value;
    // The same type name on every platform.
    throw ItemConversionError(item, "$i");
}

std::vector<std::string> VariableText::items() const { return split(text, ';'); }

}  // namespace Zorv
