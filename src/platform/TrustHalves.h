#pragma once
// What each platform's half gives the elevated run's rule (Trust.h):
// opening an object once and judging what was opened. Only Trust.cpp and
// the halves use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Trust.h"

namespace Zorv::Platform::TrustHalf {

// No descriptor or handle.
inline constexpr std::intptr_t kNone = -1;

// An object opened and judged: its descriptor (POSIX) or HANDLE (Windows),
// the name that leads to it while it is open (see HeldFile::usePath), and
// the rule's verdict. `handle` is kNone when the object is missing (then
// `change` is the verdict on the folder that would hold it) or when it is
// refused.
struct Opened {
    std::intptr_t handle = kNone;
    std::string usePath;
    std::optional<UntrustedChange> change;
};

// The file at `path`.
Opened openFile(const std::string& path);
// The folder at `path`, judged as the folder that holds a file.
Opened openFolder(const std::string& path);
// The folder `name` in the open folder `folder` (at `folderPath`), made
// when nothing is there; kNone without a change when something other than
// a folder is there.
Opened openFolderIn(std::intptr_t folder, const std::string& folderPath, const std::string& name);
// The file `name` in the open folder `folder` (at `folderPath`).
Opened openFileIn(std::intptr_t folder, const std::string& folderPath, const std::string& name);
// A new file `name` in the open folder, never through a link.
bool createNewFileIn(std::intptr_t folder, const std::string& folderPath, const std::string& name,
                     std::string_view content);
void close(std::intptr_t handle);

// Windows: the other DLLs in the folder of the library at `path`, as full
// paths; POSIX: none (a library's own dependencies come from the system's
// folders there).
std::vector<std::string> librariesBeside(const std::string& path);
// The read-me's recipe that gives the folder `folder` and everything in it
// the administrators' owner and rights, as one command line.
std::string wholeFolderFix(const std::string& folder);

}  // namespace Zorv::Platform::TrustHalf
