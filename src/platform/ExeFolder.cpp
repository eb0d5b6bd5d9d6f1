#include "platform/ExeFolder.h"

#include "platform/Files.h"
#include "platform/Processes.h"

namespace Zorv::Platform {

namespace {

// Length of the root that `path` starts with: "/" or "\", "C:\", or
// "\\server\share"; 0 for a relative path.
std::size_t rootLength(const std::string& path, char sep) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == sep) return 3;
    if (path.size() >= 2 && path[0] == sep && path[1] == sep) {
        // A share: the two names after the leading pair belong to the root.
        std::size_t end = path.find(sep, 2);
        if (end != std::string::npos) end = path.find(sep, end + 1);
        return end == std::string::npos ? path.size() : end;
    }
    return !path.empty() && path[0] == sep ? 1 : 0;
}

}  // namespace

std::string folderOfPath(const std::string& path, char sep) {
    const std::size_t cut = path.find_last_of(sep);
    if (cut == std::string::npos) return {};
    const std::size_t root = rootLength(path, sep);
    if (cut + 1 < root) return {};  // "\\server\share" names no file
    std::string out = path.substr(0, root);

    // Drop "." components and empty ones from doubled separators; a name
    // that merely begins with a dot is a real folder and stays.
    std::size_t start = root;
    while (start < cut) {
        std::size_t end = path.find(sep, start);
        if (end == std::string::npos || end > cut) end = cut;
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != sep) out += sep;
            out += part;
        }
        start = end + 1;
    }
    return out;
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    const char sep = Platform::pathSeparator();
    if (!folder.empty() && folder.back() == sep) return folder + name;
    return folder + sep + name;
}

std::string exeFolder() {
    return folderOfPath(Platform::executablePath(), Platform::pathSeparator());
}

}  // namespace Zorv::Platform
