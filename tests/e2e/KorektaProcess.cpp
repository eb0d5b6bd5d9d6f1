/*
 * Runs a program as a child process for end-to-end tests and hands back its exit code, stdout and
 * stderr. An AppFolder is a private folder holding a copy of the program, the interface library
 * and, when given, a zorvcfg.ini; runs from one folder share that file, so a later run sees what
 * an earlier one saved. Output goes through two files in the temporary folder, truncated at each
 * run and read once the child has ended. The other two classes reserve a loopback port that nobody
 * answers and stop a process known only by its pid file.
 */
#include "KorektaProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace E2E {

namespace {

std::string binDir() {
    const char* bin = std::getenv("ZORV_BIN_DIR");
    return bin ? bin : ".";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The delay goes into the file in milliseconds, unconverted, and localhost as 1 or 0. The two 2000
// timeouts are fixed here.
std::string iniFor(const std::string& host, bool localhost, unsigned startupDelayMs) {
    return "[TCP]\nhost=" + host + "\nconnTimeout=2000\nreadTimeout=2000\nlocalhost=" +
           (localhost ? "1" : "0") + "\n[PPEKK]\nstartupDelay=" + std::to_string(startupDelayMs) +
           "\n";
}

AppFolder::AppFolder(const StandinTest::TempFolder& tmp, const std::string& ini,
                     const std::string& program)
    : tmp_(tmp), dir_(tmp.file("app")), program_(program) {
    fs::create_directories(dir_);
    for (const std::string& f : {program, std::string("libFMInterfaceDLL.so")}) {
        fs::copy_file(binDir() + "/" + f, dir_ + "/" + f, fs::copy_options::overwrite_existing);
    }
    // An empty ini writes nothing, so a test can start without a configuration and watch the
    // program create one.
    if (!ini.empty()) std::ofstream(dir_ + "/zorvcfg.ini", std::ios::binary) << ini;
}

std::string AppFolder::config() const { return readFile(dir_ + "/zorvcfg.ini"); }

Result AppFolder::run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      int limitMs) const {
    std::string exe = dir_ + "/" + program_;
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must therefore stay unchanged until the
    // spawn; posix_spawn wants the array ended by a null pointer.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = tmp_.file("korekta.out");
    const std::string errPath = tmp_.file("korekta.err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    Result result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) {
            ADD_FAILURE() << "waitpid failed: " << errno;
            break;
        }
        // Checked after waitpid, so a child that has already ended is never counted as late.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait blocks, so the killed child is reaped and status holds its signal: the
            // result becomes exit code -1 with "killed by signal 9" after its stderr.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << program_ << " did not finish within " << limitMs << " ms";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    if (WIFSIGNALED(status)) result.err += "killed by signal " + std::to_string(WTERMSIG(status)) + "\n";
    return result;
}

// The socket is bound but never listens: the port stays taken, so no other process gets it, while
// connections to it are refused. Binding to port 0 lets the system choose, and getsockname reads
// the choice back.
RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "cannot reserve a loopback port";
        return;
    }
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

PidFileGuard::~PidFileGuard() {
    std::ifstream in(pidFile_);
    pid_t pid = 0;
    // A missing or unreadable pid file means there is nothing to stop. Zero and negative numbers
    // must not reach kill, which would take them for process groups.
    if (!(in >> pid) || pid <= 0) return;
    kill(pid, SIGTERM);
    // Up to 300 waits of 10 ms, about 3 s, for the process to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // Not our child: poll for its end with signal 0.
        if (r == pid || (r < 0 && kill(pid, 0) != 0)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
}

}  // namespace E2E
