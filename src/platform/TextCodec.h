#pragma once
// Conversion between the system ANSI code page (the narrow text of the
// wrapper layer and the interface library) and UTF-8 (what the window and
// the terminal show). On Linux the ANSI code page is Windows-1250; on
// Windows it is the system's ANSI code page.

#include <string>

namespace Zorv::Platform {

// Bytes that have no UTF-8 form become U+FFFD; nothing is dropped silently.
std::string ansiToUtf8(const std::string& ansi);
// Characters without an ANSI form become "?".
std::string utf8ToAnsi(const std::string& utf8);

}  // namespace Zorv::Platform
