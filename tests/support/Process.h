#pragma once
// Child processes for tests, the same on POSIX and Windows, on the OS
// layer's Platform::Process: start a program with arguments, extra
// environment and its standard streams in files, wait for it with a time
// limit, and stop it on every path (a Process that goes out of scope kills
// what it started). The child also dies with the test program.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace Zorv::Testing {

// A path as the programs hold it (UTF-8 on Windows), and back.
std::filesystem::path fsPath(const std::string& path);
std::string pathText(const std::filesystem::path& path);
// The bytes of the file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);

// This process's environment; what children inherit. UTF-8 on Windows.
void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);
std::string getEnv(const std::string& name);

// The folder of the built programs ($ZORV_BIN_DIR).
std::string binDir();
// `name` as a file name on this platform: "korekta" or "korekta.exe".
std::string programFile(const std::string& name);
// binDir() / programFile(name).
std::string programPath(const std::string& name);

// True where a process can be asked to end (SIGTERM, SIGINT) rather than
// only be killed.
bool canAskToEnd();

struct ProcessOptions {
    std::vector<std::string> env;  // NAME=VALUE, added to or replacing the inherited ones
    std::string stdinPath;         // empty: the null device (reads end at once)
    std::string stdoutPath;        // empty: the null device
    std::string stderrPath;        // empty: the null device
    std::string workingFolder;     // empty: this process's
};

class Process {
public:
    using EndRequest = Platform::Process::EndRequest;

    // Starts `program` (a path) with `args`. When it cannot start, the
    // current test fails and started() is false.
    Process(const std::string& program, const std::vector<std::string>& args,
            const ProcessOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const;
    bool running();
    // The exit code once it has ended, waiting up to `limit`; nothing while
    // it still runs. A process ended by a signal gives -1.
    std::optional<int> wait(std::chrono::milliseconds limit);
    // Asks it to end (where canAskToEnd()), then kills it after a grace
    // period. Its exit code, or -1 when it had to be killed or was not
    // running.
    int stop(EndRequest request = EndRequest::terminate);
    std::uint32_t id() const { return process_ ? process_->id() : 0; }

private:
    std::unique_ptr<Platform::Process> process_;
};

// Ends the process with this id (read from a pid file), if it still runs.
void killProcessId(std::uint32_t id);

struct RunResult {
    int exitCode = -1;
    bool finished = false;  // false: killed at the time limit
    std::string out;
    std::string err;
};

// Runs `program` to its end with its output captured in files under
// `folder`, killing it after `limit` (which fails the current test).
RunResult runToEnd(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, ProcessOptions options = {},
                   std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace Zorv::Testing
