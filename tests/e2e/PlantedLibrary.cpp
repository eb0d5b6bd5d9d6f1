// A library a cashier plants under the interface library's name: as soon
// as a process loads it, its constructor leaves a line in the file that
// ZORV_TEST_PLANTED_MARK names.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMark() {
    const char* mark = std::getenv("ZORV_TEST_PLANTED_MARK");
    if (!mark) return;
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    (void)!::write(fd, "ran\n", 4);
    ::close(fd);
}

}  // namespace
