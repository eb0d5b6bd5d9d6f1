/*
 * Opens a file so that child programs inherit it, and checks in a process whether a descriptor
 * number, passed as text, refers to that file.
 */
#include "support/InheritedHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace Zorv::Testing {

std::string openInheritable(const std::string& path) {
    // Opened without O_CLOEXEC: every exec would hand it on.
    const int fd = ::open(path.c_str(), O_RDONLY);
    return fd < 0 ? std::string() : std::to_string(fd);
}

bool holdsOpen(const std::string& value, const std::string& path) {
    const int fd = std::atoi(value.c_str());
    struct stat open {}, named {};
    // Above 2 rules out the standard streams and the 0 that atoi gives for non-numeric text.
    return fd > 2 && ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace Zorv::Testing
