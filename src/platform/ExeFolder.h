#pragma once
#include <string>

namespace Zorv::Platform {

// The running executable's folder: no trailing separator (a drive root
// keeps its backslash, "C:\"), "." components removed, folder names that
// begin with a dot left intact. Empty when the system cannot tell.
std::string exeFolder();

// Folder part of `path` as exeFolder() normalises it, with `separator`
// between components. Knows POSIX roots ("/"), drive roots ("C:\") and
// UNC shares ("\\server\share").
std::string folderOfPath(const std::string& path, char separator);

// `name` inside `folder`, with exactly one separator between them.
std::string pathInFolder(const std::string& folder, const std::string& name);

}  // namespace Zorv::Platform
