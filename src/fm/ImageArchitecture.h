#pragma once
// Which machine a library file is built for, read from its header, so that
// a library of the wrong architecture is named as such rather than
// reported with the loader's bare "bad format".

#include <optional>
#include <string>
#include <string_view>

namespace Zorv {

// "32-bit", "64-bit", "32-bit ARM" or "64-bit ARM" for a Windows (PE) or
// ELF image whose first bytes are `fileStart`; nothing when the bytes are
// no such image or name another machine.
std::optional<std::string> imageArchitecture(std::string_view fileStart);

// The same for the running program.
std::string programArchitecture();

}  // namespace Zorv
