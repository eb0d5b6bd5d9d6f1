#pragma once
#include <string>

namespace Zorv {

// The running executable's folder: no trailing separator, "." components
// removed, folder names that begin with a dot left intact. Empty when the
// system cannot tell.
std::string exeFolder();

// Folder part of `path` as exeFolder() normalises it (exposed for tests).
std::string folderOfPath(const std::string& path);

}  // namespace Zorv
