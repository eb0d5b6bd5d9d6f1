// The system's log on POSIX: an event reaches syslog's socket as one
// message with its priority, the ident and the process id. syslog(3)
// always writes to /dev/log, so the report is made in a child with a
// mount namespace of its own, where /dev is a fresh folder holding the
// test's socket; that takes root.

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "journal/SystemEvents.h"
#include "platform/SystemLog.h"

namespace {

// In the child: what arrived at /dev/log, or why nothing could.
std::string reportAndReceive(Zorv::Platform::EventLevel level, const std::string& text) {
    if (::unshare(CLONE_NEWNS) != 0) return "unshare failed";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "private mounts failed";
    if (::mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0) return "a /dev of its own failed";
    const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "no socket";
    Zorv::Platform::reportSystemEvent(Zorv::SystemEvents::kWindowsSource, Zorv::SystemEvents::kPosixIdent, level,
                                      1002, {"korekta", "status"}, text);
    char buffer[4096];
    const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "nothing arrived";
}

}  // namespace

TEST(SystemLogPosix, AnEventIsOneSyslogMessageWithItsPriority) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own takes root";
    const struct {
        Zorv::Platform::EventLevel level;
        const char* priority;  // facility user (8) plus the level
    } rows[] = {{Zorv::Platform::EventLevel::information, "<14>"},
                {Zorv::Platform::EventLevel::warning, "<12>"},
                {Zorv::Platform::EventLevel::error, "<11>"}};
    for (const auto& r : rows) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            const std::string got = reportAndReceive(r.level, "Korekta Bloku (korekta): status \xC4\x8D");
            (void)!::write(pipe[1], got.data(), got.size());
            ::_exit(0);
        }
        ::close(pipe[1]);
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(got.rfind(r.priority, 0), 0u) << got;
        const std::string tag = std::string(Zorv::SystemEvents::kPosixIdent) + "[" + std::to_string(child) + "]: ";
        EXPECT_NE(got.find(tag + "Korekta Bloku (korekta): status \xC4\x8D"), std::string::npos) << got;
    }
}
