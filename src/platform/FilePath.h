#pragma once
// A path as this layer holds it (UTF-8 on Windows, the system's bytes on
// POSIX) as a std::filesystem::path, for the standard file streams: their
// narrow-path constructors would read it in the ANSI code page on Windows.

#include <filesystem>
#include <string>

namespace Zorv::Platform {

inline std::filesystem::path filePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

}  // namespace Zorv::Platform
