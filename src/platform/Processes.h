#pragma once
// Processes: this one (its program, arguments, environment, ending) and
// the children it starts. The POSIX or the Windows half is chosen by the
// build.
//
// Paths, arguments and environment values are UTF-8 on Windows, where the
// wide (W) system calls take them; on POSIX they are the system's bytes,
// passed through unchanged.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorv::Platform {

// Full path of the running executable, or empty when the system cannot say.
std::string executablePath();

// The program's arguments after its own name. Windows: from the wide
// command line, as the C runtime splits it, whatever `argv` holds.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

// The language the user reads the system in, as a locale name ("sk-SK",
// "en_US.UTF-8"); empty when the system names none. Windows: the user's
// display language (GetUserDefaultUILanguage). POSIX: what gettext and Qt
// read for messages: the first of LANGUAGE's list, else LC_ALL,
// LC_MESSAGES, then LANG, the first one set and not empty.
std::string userInterfaceLanguage();

void sleepMilliseconds(std::uint32_t ms);

std::uint32_t currentProcessId();

// Ends this process at once with `exitCode`, from any thread: no
// destructor, exit handler or library's detach routine runs, so nothing
// the process waits on (a library call, a child) can hold it. What was
// written to files and standard streams stays written.
[[noreturn]] void endProcessNow(int exitCode);

// Where a child process's standard stream goes.
struct StreamTarget {
    enum class Kind {
        inherit,        // this process's own
        nullDevice,     // nothing: reads end at once, writes vanish
        file,           // `path`: read from, or created anew and written
        standardError,  // output only: where this process's standard error goes
    };
    Kind kind = Kind::inherit;
    std::string path;

    static StreamTarget file(std::string p) { return {Kind::file, std::move(p)}; }
    static StreamTarget null() { return {Kind::nullDevice, {}}; }
    static StreamTarget toStandardError() { return {Kind::standardError, {}}; }
};

struct ProcessOptions {
    // NAME=VALUE, added to the inherited environment or replacing a
    // variable of the same name (on Windows the names compare without case).
    std::vector<std::string> environment;
    StreamTarget input, output, error;
    // Empty: this process's current folder.
    std::string workingFolder;
    // The child is killed when this process ends (Linux: with its parent;
    // Windows: through a job that closes with this process).
    bool endsWithParent = false;
    // Windows only: the whole command line as the program reads it, for a
    // program such as cmd.exe that does not split it as the C runtime
    // does. Empty: `args` quoted so that the C runtime splits them back.
    std::string windowsCommandLine;
    // POSIX only: a descriptor of this process that the child keeps, at
    // the same number, such as that of a program started by its
    // /proc/self/fd name (a script's interpreter reads it again). -1: none.
    int inheritDescriptor = -1;
};

// A started child process. Destroying the object neither waits for nor
// stops the process.
class Process {
public:
    // Starts `program`, a path (never searched for), with `args`. Null,
    // with `error` set to the system's reason, when it cannot start.
    static std::unique_ptr<Process> start(const std::string& program, const std::vector<std::string>& args,
                                          const ProcessOptions& options, std::string& error);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    std::uint32_t id() const { return id_; }
    // Its exit code once it has ended, waiting up to `limit`; nothing while
    // it still runs. A process ended by a signal gives -1.
    std::optional<int> wait(std::chrono::milliseconds limit);
    // Waits without a time limit.
    int wait();
    enum class EndRequest { terminate, interrupt };
    // POSIX: SIGTERM or SIGINT; Windows, where a process cannot be asked,
    // ends it as kill() does.
    void requestEnd(EndRequest request);
    void kill();
    // Windows: the process handle (for calls such as WaitForInputIdle);
    // POSIX: null.
    void* nativeHandle() const { return handle_; }

private:
    Process(std::uint32_t id, void* handle) : id_(id), handle_(handle) {}
    std::uint32_t id_;
    void* handle_;
    std::optional<int> exitCode_;
};

// Runs the system command interpreter on the batch `batchPath` with the
// argument `folder`, both so that they neither split at blanks nor let any
// character of theirs act on the interpreter, in `folder` as its current
// folder. It reads this process's standard input, and its standard output
// goes where this process's standard error goes, so that nothing it prints
// mixes with a result on standard output; a process without a standard
// error (a Windows GUI program) leaves the interpreter its own console.
// It inherits no handle of this process but its standard streams.
//
// Windows: cmd.exe of the system folder, whatever COMSPEC says, as
// `cmd.exe /d /c` (no AutoRun command), the two paths handed to it through
// its environment, where COMSPEC names that cmd.exe too (the batch's
// `start` runs another batch through it). POSIX, where no such interpreter comes with the system:
// the program that COMSPEC names when it holds an absolute path, else
// `cmd` searched in the absolute entries of PATH only (empty, "." and
// other relative entries are skipped, so a `cmd` planted in the current
// folder never runs), with the arguments "/c", `batchPath` and `folder`;
// an elevated run (platform/Trust.h) starts it only as the file it judged,
// and not at all when another account can change it.
// Waits without a time limit.
struct InterpreterRun {
    // Its exit code; -1 when no interpreter was found or it could not be
    // started (`folder` missing too).
    int exitCode = -1;
    // The rule's refusal of the interpreter in an elevated run, which then
    // did not start; the layer above throws it (UntrustedFileError).
    std::optional<std::string> refusal;
};
InterpreterRun runCommandInterpreter(const std::string& batchPath, const std::string& folder);

}  // namespace Zorv::Platform
