#pragma once
// Small text helpers shared by every layer. Byte strings; only ASCII is
// given a meaning, every other byte is kept as it is.

#include <string>
#include <string_view>
#include <vector>

namespace Zorv {

// Space, tab, LF, vertical tab, form feed and CR.
bool isBlank(char c);
// Without the blanks at either end.
std::string trim(std::string_view text);
// n separators give n + 1 pieces, empty ones included.
std::vector<std::string> split(std::string_view text, char separator);
// A-Z made a-z.
char lowerAscii(char c);
std::string lowerAscii(std::string_view text);

}  // namespace Zorv
