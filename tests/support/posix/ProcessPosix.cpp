#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace Zorv::Testing {

namespace {

using namespace std::chrono_literals;

// Opens `path` onto descriptor `fd` in the child; the null device when empty.
bool redirect(int fd, const std::string& path, bool write) {
    const char* file = path.empty() ? "/dev/null" : path.c_str();
    const int flags = write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    const int opened = ::open(file, flags, 0644);
    if (opened < 0) return false;
    if (opened != fd) {
        if (::dup2(opened, fd) < 0) return false;
        ::close(opened);
    }
    return true;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& item : extra) {
        const std::string name = item.substr(0, item.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        env.push_back(item);
    }
    return env;
}

}  // namespace

void setEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }
std::string getEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

std::string programFile(const std::string& name) { return name; }
bool canAskToEnd() { return true; }

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const ProcessOptions& options) {
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = environmentWith(options.env);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
#if defined(__linux__)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (!redirect(0, options.stdinPath, false) || !redirect(1, options.stdoutPath, true) ||
            !redirect(2, options.stderrPath, true)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << program;
        return;
    }
    id_ = static_cast<std::uint32_t>(pid);
    // An exec that failed shows as exit code 127 at once.
    if (const auto code = wait(50ms); code && *code == 127) {
        ADD_FAILURE() << "cannot start " << program;
        id_ = 0;
    }
}

Process::~Process() {
    if (running()) stop();
}

bool Process::started() const { return id_ != 0; }

bool Process::running() { return started() && !exitCode_ && !wait(0ms); }

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (exitCode_ || !started()) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
        if (r == static_cast<pid_t>(id_)) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        if (r < 0) {
            exitCode_ = -1;
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

int Process::stop(EndRequest request) {
    if (!started()) return -1;
    if (exitCode_) return *exitCode_;
    ::kill(static_cast<pid_t>(id_), request == EndRequest::interrupt ? SIGINT : SIGTERM);
    if (const auto code = wait(3000ms)) return *code;
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    wait(3000ms);
    exitCode_ = -1;
    return -1;
}

void killProcessId(std::uint32_t id) {
    if (id == 0) return;
    const auto pid = static_cast<pid_t>(id);
    ::kill(pid, SIGTERM);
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
