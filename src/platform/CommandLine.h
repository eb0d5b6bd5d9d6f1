#pragma once
// Windows command lines, the way the C runtime splits one into argv and
// the way to quote arguments so that it gives them back. Pure text, so it
// is the same (and tested) on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace Zorv::Platform {

// Blanks and tabs separate arguments; quotes group; 2n backslashes before
// a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote; other backslashes are literal; inside quotes, two quotes
// give one. The first item, the program name, is read as Windows reads it:
// up to its closing quote when it starts with one, else to the first blank.
std::vector<std::wstring> splitCommandLine(std::wstring_view line);

// `arg` as one item of a command line that splitCommandLine gives back
// unchanged: as it is when it needs no quotes.
std::wstring quoteArgument(std::wstring_view arg);

}  // namespace Zorv::Platform
