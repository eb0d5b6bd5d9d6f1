#pragma once
#include <string>

namespace Zorv::Testing {

// UTF-8 to Windows-1250 by the platform's own converter (iconv on POSIX,
// WideCharToMultiByte on Windows): an oracle independent of ours. Fails
// the current test when a character has no 1250 byte.
std::string referenceUtf8To1250(const std::string& utf8);

}  // namespace Zorv::Testing
