#pragma once
// The standard streams, for text: a console shows characters, a pipe or a
// file gets bytes. The POSIX or the Windows half is chosen by the build.

#include <string_view>

namespace Zorv::Platform {

enum class StandardStream { out, err };

// Writes UTF-8 text to standard output or error: to a console as
// characters (whatever the console's code page), to a pipe or a file as
// the UTF-8 bytes, unchanged.
void writeStandardStream(StandardStream which, std::string_view utf8);

}  // namespace Zorv::Platform
