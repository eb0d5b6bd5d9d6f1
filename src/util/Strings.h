#pragma once
// Small text helpers shared by every layer. Byte strings; only ASCII is
// given a meaning, every other byte is kept as it is.

#include <string>
#include <string_view>
#include <vector>

namespace Zorv {

// Space, tab, LF, vertical tab, form feed and CR (what C's isspace takes
// in the C locale).
bool isBlank(char c);
// Without the blanks at either end.
std::string trim(std::string_view text);
// n separators give n + 1 pieces, empty ones included.
std::vector<std::string> split(std::string_view text, char separator);
// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other byte.
int hexDigit(char c);
// A-Z made a-z.
char lowerAscii(char c);
std::string lowerAscii(std::string_view text);

}  // namespace Zorv
