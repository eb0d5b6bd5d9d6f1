/*
 * Runs ppekk-sim as a child process for tests. The constructor turns the options into a command
 * line, starts the child and polls the port file until the simulator has written the port it
 * listens on. Journal reads poll a file in the same folder, so the folder has to outlive the
 * object. The process id is the shared state: once the child has been reaped it becomes -1, and
 * nothing is signalled or waited for after that.
 */
#include "SimProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace StandinTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// $ZORV_BIN_DIR, else the folder of this test program, which the build
// places beside ppekk-sim.
std::string simPath() {
    if (const char* bin = std::getenv("ZORV_BIN_DIR"); bin && *bin) return std::string(bin) + "/ppekk-sim";
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc/self/exe the simulator is looked for in the current folder.
    return ((ec ? fs::path(".") : self.parent_path()) / "ppekk-sim").string();
}

// The child dies with the test process, so a crashed test leaves no
// simulator behind.
pid_t spawn(const std::vector<std::string>& args) {
    // All strings and the pointer array are made before fork, because the child of a process with
    // several threads may call only async-signal-safe functions before execv. The pointers refer
    // into path and copy, which therefore must not change afterwards.
    std::vector<char*> argv;
    std::string path = simPath();
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
#if defined(__linux__)
        // The setting survives execv, so it holds for the simulator itself.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // copied from the test process; the parent sees the failure as exit code 127.
        _exit(127);
    }
    return pid;
}

// Waits for `pid` up to `limit`; the exit code, -1 when killed by a
// signal, or nothing when it is still running.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Success also reaps the child, after which its id may be given to another process. A
        // limit of 0 makes this a mere look at the state.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

// Returns the exit code if the process ends within 3 s of the signal. Otherwise it is killed and
// reaped, and the result is -1, as it is when the signal itself ends the process; a 0 thus means
// that the process handled the signal.
int terminate(pid_t pid, int signal = SIGTERM) {
    kill(pid, signal);
    if (const auto code = waitFor(pid, 3000ms)) return *code;
    kill(pid, SIGKILL);
    waitFor(pid, 3000ms);
    return -1;
}

}  // namespace

unsigned short freePort() {
    asio::io_context io;
    // Port 0 lets the kernel choose. The acceptor closes on return, which leaves the port for the
    // caller to bind.
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

std::string loopback(unsigned short port) {
    return "127.0.0.1:" + std::to_string(port);
}

SimProcess::SimProcess(const TempFolder& folder, const Options& options) : folder_(folder) {
    std::vector<std::string> args{"--listen", loopback(options.port), "--journal", folder.file("journal"),
                                  "--port-file", folder.file("port")};
    for (const auto& v : options.vars) {
        args.push_back("--var");
        args.push_back(v);
    }
    if (!options.script.empty()) {
        folder.write("script", options.script);
        args.push_back("--script");
        args.push_back(folder.file("script"));
    }
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    pid_ = spawn(args);
    if (pid_ <= 0) {
        ADD_FAILURE() << "cannot start " << simPath();
        pid_ = -1;
        return;
    }
    port_ = options.port;
    if (!options.waitUntilListening) return;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = folder.read("port");
        if (!text.empty()) {
            port_ = static_cast<unsigned short>(std::stoi(text));
            return;
        }
        // Notices a simulator that ended early, for example with 127 when it could not be
        // executed, instead of waiting out the 5 s. The child is reaped by then, hence the -1 that
        // keeps stop() from signalling its old id.
        if (const auto code = waitFor(pid_, 0ms)) {
            ADD_FAILURE() << "ppekk-sim ended at start with " << *code;
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "ppekk-sim did not start listening";
    stop();
}

SimProcess::~SimProcess() {
    stop();
}

int SimProcess::stop(int signal) {
    // Makes a second call harmless, so the destructor can follow an explicit stop().
    if (pid_ <= 0) return -1;
    const int code = terminate(pid_, signal);
    pid_ = -1;
    return code;
}

std::vector<std::string> SimProcess::journal(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
        std::vector<std::string> lines;
        std::istringstream in(folder_.read("journal"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // On timeout the lines found so far are returned, so a caller has to check what it got.
        // The file is read afresh in each round.
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() > deadline) return lines;
        std::this_thread::sleep_for(5ms);
    }
}

SimProcess::Options scripted(std::string script) {
    SimProcess::Options options;
    options.script = std::move(script);
    return options;
}

SimProcess::Options withVars(std::vector<std::string> vars) {
    SimProcess::Options options;
    options.vars = std::move(vars);
    return options;
}

SimProcess::Options delayed(unsigned short port, unsigned delayMs) {
    SimProcess::Options options;
    options.extraArgs = {"--start-delay-ms", std::to_string(delayMs)};
    options.port = port;
    // The constructor would otherwise give up after 5 s, possibly before the delay is over.
    options.waitUntilListening = false;
    return options;
}

int runSimToExit(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    if (pid <= 0) return -1;
    // A process still running after 5 s is terminated, and the result is then that of terminate().
    if (const auto code = waitFor(pid, 5000ms)) return *code;
    return terminate(pid);
}

}  // namespace StandinTest
