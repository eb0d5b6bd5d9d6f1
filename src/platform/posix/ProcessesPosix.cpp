/*
 * Tells about the running process (path, arguments, environment, language) and starts, waits for
 * and signals child processes. Process::start prepares memory and descriptors before fork, and
 * learns through a close-on-exec pipe whether exec worked; runCommandInterpreter uses it to run a
 * batch and wait for its exit code. A Process holds the child's id and, once the child is reaped,
 * exitCode_. From then on no method uses the id, since the system may give it to another process.
 */
#include "platform/Processes.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/Files.h"
#include "platform/Trust.h"

extern char** environ;

namespace Zorv::Platform {

std::string executablePath() {
    std::vector<char> buf(PATH_MAX + 1, '\0');
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string userInterfaceLanguage() {
    // LANGUAGE is a list: "de_AT:de" gives "de_AT", while ":de" has an empty first entry and falls
    // through to the locale variables.
    if (const auto list = environmentVariable("LANGUAGE"); list && !list->empty()) {
        const std::string first = list->substr(0, list->find(':'));
        if (!first.empty()) return first;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto value = environmentVariable(name); value && !value->empty()) return *value;
    }
    return {};
}

void sleepMilliseconds(std::uint32_t ms) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only the
    // rest.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

void endProcessNow(int exitCode) { ::_exit(exitCode); }

namespace {

// `name` in the absolute entries of PATH. Empty, "." and relative entries
// are skipped: they depend on the current folder.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string all(path);
    std::size_t start = 0;
    // The last entry has no colon, so its end is the text's size and start then passes it:
    // "/usr/bin:/bin" (13 characters) gives starts 0, 9 and 14, which ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string dir = all.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/" + name;
        // A folder with search rights passes X_OK too, hence the second test.
        if (::access(candidate.c_str(), X_OK) == 0 && !isDirectory(candidate)) return candidate;
    }
    return {};
}

}  // namespace

InterpreterRun runCommandInterpreter(const std::string& batchPath, const std::string& folder) {
    std::string interpreter;
    if (const char* comspec = std::getenv("COMSPEC"); comspec && comspec[0] == '/') {
        interpreter = comspec;
    } else {
        interpreter = findOnPath("cmd");
    }
    if (interpreter.empty()) return {};
    ProcessOptions options;
    options.output = StreamTarget::toStandardError();
    options.workingFolder = folder;
    // An elevated run starts the interpreter it judged, through its open
    // descriptor; one that is missing does not start.
    std::unique_ptr<HeldFile> held;
    if (runsElevated()) {
        auto judged = holdTrusted(interpreter, "run");
        if (judged.refusal) return {-1, std::move(judged.refusal)};
        // Kept outside this block, because usePath() leads to the file only while it is open, and
        // the child still has to be started from it.
        held = std::move(judged.held);
        if (!held) return {};
        interpreter = held->usePath();
        options.inheritDescriptor = static_cast<int>(held->handle());
    }
    std::string error;
    auto process = Process::start(interpreter, {"/c", batchPath, folder}, options, error);
    return {process ? process->wait() : -1, {}};
}

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& item : extra) {
        // The name keeps its "=", so "PATH=/x" replaces "PATH=..." but not "PATHEXT=...". Every
        // item must hold a "=": without one the name is empty and matches every entry.
        const std::string name = item.substr(0, item.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        env.push_back(item);
    }
    return env;
}

// Closes the descriptors from `low` to `high` in a child between fork and
// exec; `limit` is one more than the highest that can be open.
void closeRange(int low, int high, int limit) {
    if (low > high) return;
#if defined(__linux__)
    if (::close_range(static_cast<unsigned>(low), static_cast<unsigned>(high), 0) == 0) return;
#endif
    // Reached when close_range is not there or fails. `limit` keeps the loop short when `high` is
    // the largest int; numbers that are not open just fail to close.
    for (int fd = low; fd <= high && fd < limit; ++fd) (void)::close(fd);
}

// The descriptor a child's stream is taken from: -1 for this process's
// own; opened close-on-exec, so the child keeps only the copy it makes.
int openStream(const StreamTarget& target, bool output, std::string& error) {
    // -1 means both "inherit" and "open failed", so the caller tells them apart by `error`, which
    // must therefore be empty when Process::start is called.
    if (target.kind != StreamTarget::Kind::file && target.kind != StreamTarget::Kind::nullDevice) return -1;
    const std::string path = target.kind == StreamTarget::Kind::file ? target.path : "/dev/null";
    const int flags = (output ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) error = std::string(std::strerror(errno)) + ": " + path;
    return fd;
}

}  // namespace

std::unique_ptr<Process> Process::start(const std::string& program, const std::vector<std::string>& args,
                                        const ProcessOptions& options, std::string& error) {
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    // Pointers are taken only after the texts are complete, since a growing vector would move
    // them. Both lists are built before fork because the child may not allocate.
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = environmentWith(options.environment);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int streams[3] = {-1, -1, -1};
    auto closeStreams = [&] {
        for (int fd : streams)
            if (fd >= 0) ::close(fd);
    };
    const StreamTarget* targets[] = {&options.input, &options.output, &options.error};
    for (int i = 0; i < 3; ++i) {
        streams[i] = openStream(*targets[i], i > 0, error);
        if (!error.empty()) {
            closeStreams();
            return nullptr;
        }
    }
    // The child reports a failed exec through this pipe; a successful one
    // closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        closeStreams();
        return nullptr;
    }
    const bool outputToError = options.output.kind == StreamTarget::Kind::standardError;
    const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
    const pid_t parent = ::getpid();
    struct rlimit files {};
    const int limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                          ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                          : 1 << 16;

    // Between fork and exec only async-signal-safe calls.
    const pid_t pid = ::fork();
    if (pid == 0) {
#if defined(__linux__)
        if (options.endsWithParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal covers only a parent that ends after prctl. If it ended before, the
            // child already has another parent and must leave by itself.
            if (::getppid() != parent) ::_exit(127);
        }
#endif
        bool ok = streams[0] < 0 || ::dup2(streams[0], 0) >= 0;
        // Done before descriptor 2 is redirected, so the output goes to this process's standard
        // error even when options.error names a file.
        if (outputToError) ok = ok && ::dup2(2, 1) >= 0;
        ok = ok && (streams[1] < 0 || ::dup2(streams[1], 1) >= 0);
        ok = ok && (streams[2] < 0 || ::dup2(streams[2], 2) >= 0);
        ok = ok && (!folder || ::chdir(folder) == 0);
        // The child keeps its standard streams and nothing else of this
        // process, whether or not a descriptor was opened close-on-exec
        // (the report pipe closes itself at exec), but the one it inherits.
        const int kept = options.inheritDescriptor > 2 ? options.inheritDescriptor : -1;
        if (kept >= 0) ok = ok && kept != report[1] && ::fcntl(kept, F_SETFD, 0) == 0;
        // The two descriptors to spare split the rest into three ranges: with the pipe at 4 and
        // the kept one at 7, it closes 3, then 5 to 6, then 8 and up. With none kept, the middle
        // range is empty.
        const int low = kept >= 0 ? std::min(kept, report[1]) : report[1];
        const int high = kept >= 0 ? std::max(kept, report[1]) : report[1];
        closeRange(3, low - 1, limit);
        closeRange(low + 1, high - 1, limit);
        closeRange(high + 1, std::numeric_limits<int>::max(), limit);
        if (ok) ::execve(argv[0], argv.data(), envp.data());
        const int failure = errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    // Saved before the closes can change errno. The write end must be closed here as well, or the
    // read below would never see the pipe's end.
    const int forkError = errno;
    ::close(report[1]);
    closeStreams();
    if (pid < 0) {
        ::close(report[0]);
        error = std::strerror(forkError);
        return nullptr;
    }
    int failure = 0;
    ssize_t got;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // Bytes in the pipe are the child's errno, so the failed child is reaped here and no Process
    // is made. An empty, closed pipe means that exec took place.
    if (got > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        error = std::string(std::strerror(failure)) + ": " + program;
        return nullptr;
    }
    return std::unique_ptr<Process>(new Process(static_cast<std::uint32_t>(pid), nullptr));
}

Process::~Process() = default;

namespace {

int exitCodeOf(int status) {
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (exitCode_) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Checked before the deadline, so a limit of zero still looks once. Nothing returned means
        // the child still runs; a failed waitpid is stored as -1, so later calls return at once.
        const pid_t r = ::waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
        if (r == static_cast<pid_t>(id_)) return exitCode_ = exitCodeOf(status);
        if (r < 0 && errno != EINTR) return exitCode_ = -1;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        sleepMilliseconds(5);
    }
}

int Process::wait() {
    if (exitCode_) return *exitCode_;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(id_), &status, 0) < 0) {
        if (errno != EINTR) return *(exitCode_ = -1);
    }
    return *(exitCode_ = exitCodeOf(status));
}

void Process::requestEnd(EndRequest request) {
    // Until it is reaped, an ended child keeps its id, so the signal cannot reach a stranger.
    if (!exitCode_) ::kill(static_cast<pid_t>(id_), request == EndRequest::interrupt ? SIGINT : SIGTERM);
}

void Process::kill() {
    // After SIGKILL the child is reaped within three seconds at most; if that is not enough,
    // exitCode_ stays unset and a later wait can still collect it.
    if (exitCode_) return;
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    (void)wait(std::chrono::milliseconds(3000));
}

}  // namespace Zorv::Platform
