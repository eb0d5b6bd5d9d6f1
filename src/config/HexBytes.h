#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Zorv {

// Splits `text` at ',' and reads each piece as strtoul does in base 16
// (leading blanks, optional 0x/0X, stops at the first non-hex byte, no
// digits gives 0), keeping the low 8 bits. A trailing ',' adds no piece and
// an empty text gives no bytes.
std::vector<std::uint8_t> parseHexByteList(const std::string& text);

// "0x02,0x01,..." : each value as lower-case hex, at least two digits; a
// negative value prints as its 32-bit two's complement.
std::string formatHexByteList(const std::int32_t* values, std::size_t count);

}  // namespace Zorv
