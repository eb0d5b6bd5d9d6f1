/*
 * Writes text to standard output or error with plain write calls, going on after short writes and
 * giving up silently on an error.
 */
#include "platform/Console.h"

#include <unistd.h>

#include <cerrno>

namespace Zorv::Platform {

void writeStandardStream(StandardStream which, std::string_view utf8) {
    const int fd = which == StandardStream::out ? STDOUT_FILENO : STDERR_FILENO;
    while (!utf8.empty()) {
        const ssize_t n = ::write(fd, utf8.data(), utf8.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        utf8.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace Zorv::Platform
