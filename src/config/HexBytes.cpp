/*
 * Reads comma-separated hex text into bytes and prints 32-bit values back as such text. The two
 * directions are not exact inverses, since printing keeps all 32 bits and reading only the low 8:
 * 258 prints as 0x102 and reads back as 0x02.
 */
#include "config/HexBytes.h"

#include <cstdio>

#include "util/Strings.h"

namespace Zorv {

namespace {

// strtoul(piece, nullptr, 16) reduced to its low 8 bits. An overflowing
// strtoul saturates to ULONG_MAX, whose low byte is 0xFF.
std::uint8_t hexByte(const std::string& piece) {
    std::size_t i = 0;
    while (i < piece.size() && isBlank(piece[i])) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    // The prefix is skipped only when a hex digit follows it; "0xg" therefore reads as the lone 0
    // and stops at the x.
    if (i + 1 < piece.size() && piece[i] == '0' && (piece[i + 1] == 'x' || piece[i + 1] == 'X') &&
        i + 2 < piece.size() && hexDigit(piece[i + 2]) >= 0) {
        i += 2;
    }
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < piece.size() && hexDigit(piece[i]) >= 0; ++i) {
        // Tested before the shift, which would push the top four bits out unnoticed.
        if (value > (~0ULL >> 4)) overflow = true;
        value = (value << 4) | static_cast<unsigned>(hexDigit(piece[i]));
    }
    if (overflow || value > static_cast<unsigned long long>(~0UL)) return 0xFF;
    unsigned long v = static_cast<unsigned long>(value);
    // "-1" wraps to ULONG_MAX and gives 0xFF.
    if (negative) v = 0UL - v;
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> parseHexByteList(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    // An empty piece between commas still counts: "1,,2" gives 1, 0, 2.
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        bytes.push_back(hexByte(text.substr(start, end - start)));
        start = end + 1;
    }
    return bytes;
}

std::string formatHexByteList(const std::int32_t* values, std::size_t count) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "0x%02x", static_cast<std::uint32_t>(values[i]));
        if (i) out += ',';
        out += buf;
    }
    return out;
}

}  // namespace Zorv
