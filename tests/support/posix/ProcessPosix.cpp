/*
 * POSIX side of the process helpers: environment changes, program names and ending a process by
 * id, politely first and then by force.
 */
#include "support/Process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace Zorv::Testing {

using namespace std::chrono_literals;

void setEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

std::string programFile(const std::string& name) { return name; }
bool canAskToEnd() { return true; }

void killProcessId(std::uint32_t id) {
    // kill() with pid 0 would signal this process's whole group.
    if (id == 0) return;
    const auto pid = static_cast<pid_t>(id);
    ::kill(pid, SIGTERM);
    // 300 rounds of 10 ms give about 3 s before SIGKILL.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Not our child: poll for its end with signal 0.
        if (r == pid || (r < 0 && ::kill(pid, 0) != 0)) return;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
}

}  // namespace Zorv::Testing
