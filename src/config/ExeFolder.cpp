#include "config/ExeFolder.h"

#include <vector>

#include "platform/Platform.h"

namespace Zorv {

std::string folderOfPath(const std::string& path) {
    const char sep = Platform::pathSeparator();
    std::size_t cut = path.find_last_of(sep);
    if (cut == std::string::npos) return {};
    std::string folder = path.substr(0, cut);

    // Drop "." components and empty ones from doubled separators; a name
    // that merely begins with a dot is a real folder and stays.
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (start <= folder.size()) {
        std::size_t end = folder.find(sep, start);
        if (end == std::string::npos) end = folder.size();
        std::string part = folder.substr(start, end - start);
        if (first) {
            out = part;  // empty for an absolute POSIX path, "C:" on Windows
            first = false;
        } else if (!part.empty() && part != ".") {
            out += sep;
            out += part;
        }
        start = end + 1;
    }
    if (out.empty() && !path.empty() && path[0] == sep) out = std::string(1, sep);
    return out;
}

std::string exeFolder() { return folderOfPath(Platform::executablePath()); }

}  // namespace Zorv
