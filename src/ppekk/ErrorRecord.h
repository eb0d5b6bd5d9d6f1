#pragma once
// What the pending error record (B51) says, read one way by everyone who
// reads it: the simulator that keeps it, korekta's status and fix-error
// --only-codes, and the correction whose reply was lost. Its items:
//   item 0  a number other than 0 while a document awaits correction; a
//           record without it ("null", empty, absent) leaves item 1 alone
//           to tell, as a PPEKK's record may not carry it
//   item 1  the PPEKK's error code: 0 none, 46 a correction was refused
//           because nothing awaited one (kNothingToCorrect)
// A document awaits correction when item 0 is set, or when item 1 is a
// code other than 0 and 46. Header only, for the simulator too.

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "ppekk/PpekkVariables.h"

namespace Zorv::Ppekk {

// Item `position` of `text` (items separated by ";"); none when the text
// has fewer.
inline std::optional<std::string_view> itemAt(std::string_view text, std::uint32_t position) {
    std::size_t start = 0;
    for (std::uint32_t i = 0; i < position; ++i) {
        const std::size_t separator = text.find(';', start);
        if (separator == std::string_view::npos) return std::nullopt;
        start = separator + 1;
    }
    return text.substr(start, text.find(';', start) - start);
}

// An item as a number: decimal as a string stream's extraction reads it
// (leading blanks skipped, an optional sign, whatever follows the digits
// ignored), or 0 for exactly "null"; none otherwise, a number outside the
// 32-bit range included.
inline std::optional<std::int32_t> itemNumber(std::string_view item) {
    std::istringstream in{std::string(item)};
    std::int32_t value = 0;
    in >> value;
    if (!in.fail()) return value;
    if (item == "null") return 0;
    return std::nullopt;
}

struct ErrorRecord {
    // Item 0 and item 1 as numbers; none when missing or not a number.
    std::optional<std::int32_t> awaiting;
    std::optional<std::int32_t> code;

    static ErrorRecord read(std::string_view text) {
        ErrorRecord record;
        if (const auto item = itemAt(text, kAwaitingFlag.position)) record.awaiting = itemNumber(*item);
        if (const auto item = itemAt(text, kErrorCode.position)) record.code = itemNumber(*item);
        return record;
    }

    // Whether a document awaits correction; none when the record cannot
    // tell (item 0 not set, item 1 not a number).
    std::optional<bool> pending() const {
        if (awaiting && *awaiting != 0) return true;
        if (!code) return std::nullopt;
        return *code != 0 && *code != kNothingToCorrect;
    }
};

}  // namespace Zorv::Ppekk
