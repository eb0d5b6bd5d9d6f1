#include "platform/Platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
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
#include <vector>

extern char** environ;

namespace Zorv::Platform {

std::string executablePath() {
    std::vector<char> buf(PATH_MAX + 1, '\0');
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

char pathSeparator() { return '/'; }

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void createDirectory(const std::string& path) { (void)::mkdir(path.c_str(), 0777); }

namespace {

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t w = ::write(fd, content.data(), content.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace

bool createNewFile(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, content);
    ::close(fd);
    if (!ok) (void)::unlink(path.c_str());
    return ok;
}

ReadStatus readRegularFile(const std::string& path, std::string& content, std::size_t maxBytes) {
    content.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unusable;
    }
    // Decided before opening: opening a FIFO or a device may wait or act.
    if (!S_ISREG(st.st_mode)) return ReadStatus::Unusable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadStatus::Unusable;
    // The path may have been swapped for something else meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Unusable;
    }
    ReadStatus status = ReadStatus::Read;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            status = ReadStatus::Unusable;
            break;
        }
        const std::size_t room = maxBytes - content.size();
        const std::size_t got = static_cast<std::size_t>(n);
        content.append(buf, got < room ? got : room);
        if (got > room) {
            status = ReadStatus::Unusable;
            break;
        }
    }
    ::close(fd);
    return status;
}

namespace {

constexpr int kMaxLinks = 40;
// How long a save waits for another save of the same file to finish.
constexpr std::uint32_t kTemporaryWaitMs = 5000;
constexpr std::uint32_t kTemporaryPollMs = 10;

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that the links at `path` finally name; false on a loop or an
// unreadable link.
bool followLinks(const std::string& path, std::string& target) {
    target = path;
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return false;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        target = link[0] == '/' ? link : folderPart(target) + link;
    }
    return false;
}

bool sameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Creates `tmp` exclusively and locks it. A `tmp` left by a killed save
// (no lock held) is removed first; one held by a running save is waited
// for. Returns -1 when `tmp` cannot be taken.
int takeTemporary(const std::string& tmp, mode_t mode) {
    for (std::uint32_t waited = 0;;) {
        const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Another save may have taken the fresh file for a leftover and
            // removed it before our lock; then start again.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, tmp)) return fd;
            ::close(fd);
        } else if (errno == EEXIST) {
            struct stat name {};
            if (::lstat(tmp.c_str(), &name) != 0) {
                if (errno == ENOENT) continue;
                return -1;
            }
            if (!S_ISREG(name.st_mode)) {
                // No save made it (a save's file is a regular one): a link,
                // FIFO or folder goes as a name, never opened or followed.
                const int removed = S_ISDIR(name.st_mode) ? ::rmdir(tmp.c_str()) : ::unlink(tmp.c_str());
                if (removed == 0 || errno == ENOENT) continue;
                return -1;
            }
            const int old = ::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (old < 0) {
                if (errno == ENOENT) continue;
                return -1;
            }
            struct stat st {};
            if (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(old);
                return -1;
            }
            const bool stale = ::flock(old, LOCK_EX | LOCK_NB) == 0;
            // Removed only under its lock, so never while a save writes it;
            // a hard link loses this name only.
            if (stale && sameFile(old, tmp)) (void)::unlink(tmp.c_str());
            ::close(old);
            if (stale) continue;
        } else {
            return -1;
        }
        if (waited >= kTemporaryWaitMs) return -1;
        sleepMilliseconds(kTemporaryPollMs);
        waited += kTemporaryPollMs;
    }
}

// Gives the new file the replaced file's owner, group and mode. When the
// group cannot be kept, the new file's group gets no rights.
bool takeOverRights(int fd, const struct stat& old) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return false;
    bool groupKept = mine.st_gid == old.st_gid;
    if (mine.st_uid != old.st_uid || !groupKept) {
        if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
            groupKept = true;
        } else if (!groupKept && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
            groupKept = true;
        }
    }
    mode_t mode = old.st_mode & 07777;
    if (!groupKept) mode &= static_cast<mode_t>(~(S_IRWXG | S_ISGID));
    return ::fchmod(fd, mode) == 0;
}

void syncFolder(const std::string& file) {
    const std::string folder = folderPart(file);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    std::string target;
    if (!followLinks(path, target)) return false;

    // The file being replaced must be a regular file this process may
    // write. Opening it for writing, without truncating, asks the system
    // exactly that: rights, ACLs and read-only mounts included.
    struct stat old {};
    bool exists = false;
    if (::lstat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return false;
        const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (probe < 0) return false;
        const bool regular = ::fstat(probe, &old) == 0 && S_ISREG(old.st_mode);
        ::close(probe);
        if (!regular) return false;
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    const std::string tmp = target + ".tmp";
    // A new file gets what a plain create gives; a replacement starts
    // private and takes the old file's rights before it is renamed.
    const int fd = takeTemporary(tmp, exists ? 0600 : 0666);
    if (fd < 0) return false;
    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    if (ok && exists) ok = takeOverRights(fd, old);
    if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    // Still ours to remove: only the holder of its lock renames or removes it.
    if (!ok) (void)::unlink(tmp.c_str());
    ::close(fd);
    if (ok) syncFolder(target);
    return ok;
}

namespace {

// How often a log file's size is looked at, in bytes written.
constexpr std::uint64_t kLogCheckBytes = 4096;

}  // namespace

LogFile::LogFile(std::string path, std::string olderPath, std::uint64_t limitBytes)
    : path_(std::move(path)), olderPath_(std::move(olderPath)), limit_(limitBytes),
      checkEvery_(std::max<std::uint64_t>(1, std::min(kLogCheckBytes, limitBytes / 8))) {}

LogFile::~LogFile() { close(); }

void LogFile::close() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = -1;
    failed_ = false;
}

bool LogFile::open() {
    // Never through a link, and a FIFO is never waited on. Read for the
    // last byte, where the file allows it.
    const int flags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path_.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(path_.c_str(), O_WRONLY | flags, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    sinceCheck_ = 0;
    // A line cut by a full disk is ended, so that the next starts whole. The
    // end may also be another writer's line half written (a write that
    // crosses a page grows the file page by page): only an end that is no
    // line end a moment later too is a cut line.
    auto cut = [fd] {
        struct stat now {};
        char last = '\n';
        return ::fstat(fd, &now) == 0 && now.st_size > 0 && ::pread(fd, &last, 1, now.st_size - 1) == 1 &&
               last != '\n';
    };
    if (cut()) {
        sleepMilliseconds(1);
        if (cut()) (void)write("\n");
    }
    rotateIfFull();
    return handle_ != -1;
}

void LogFile::rotateIfFull() {
    const int fd = static_cast<int>(handle_);
    struct stat mine {};
    if (::fstat(fd, &mine) != 0 || static_cast<std::uint64_t>(mine.st_size) < limit_) return;
    // Another writer holds it: that one renames it, and this one finds out
    // at its next look.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;
    struct stat named {};
    bool moved = ::lstat(path_.c_str(), &named) != 0 || named.st_dev != mine.st_dev || named.st_ino != mine.st_ino;
    if (!moved) moved = ::rename(path_.c_str(), olderPath_.c_str()) == 0;
    (void)::flock(fd, LOCK_UN);
    if (!moved) return;
    ::close(fd);
    handle_ = -1;
    (void)open();
}

bool LogFile::write(std::string_view bytes) {
    ssize_t w;
    do {
        w = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    } while (w < 0 && errno == EINTR);
    if (w < 0) return false;
    if (static_cast<std::size_t>(w) < bytes.size()) {
        // The disk filled part way: end the cut line, so the next starts
        // whole (or the next open ends it).
        (void)!::write(static_cast<int>(handle_), "\n", 1);
        return false;
    }
    sinceCheck_ += static_cast<std::uint64_t>(w);
    return true;
}

bool LogFile::appendLine(std::string_view line) {
    if (handle_ == -1 && (failed_ || !open())) {
        failed_ = true;
        return false;
    }
    buffer_.assign(line);
    buffer_ += '\n';
    const bool written = write(buffer_);
    if (sinceCheck_ >= checkEvery_) {
        sinceCheck_ = 0;
        rotateIfFull();
    }
    return written;
}

namespace {

// `name` in the absolute entries of PATH. Empty, "." and relative entries
// are skipped: they depend on the current folder.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string all(path);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string dir = all.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0 && !isDirectory(candidate)) return candidate;
    }
    return {};
}

}  // namespace

int runCommandInterpreter(const std::string& batchPath, const std::string& folder) {
    std::string interpreter;
    if (const char* comspec = std::getenv("COMSPEC"); comspec && comspec[0] == '/') {
        interpreter = comspec;
    } else {
        interpreter = findOnPath("cmd");
    }
    if (interpreter.empty()) return -1;
    ProcessOptions options;
    options.output = StreamTarget::toStandardError();
    std::string error;
    auto process = Process::start(interpreter, {"/c", batchPath, folder}, options, error);
    return process ? process->wait() : -1;
}

namespace {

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

// The descriptor a child's stream is taken from: -1 for this process's
// own; opened close-on-exec, so the child keeps only the copy it makes.
int openStream(const StreamTarget& target, bool output, std::string& error) {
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

    // Between fork and exec only async-signal-safe calls.
    const pid_t pid = ::fork();
    if (pid == 0) {
#if defined(__linux__)
        if (options.endsWithParent) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
        }
#endif
        bool ok = streams[0] < 0 || ::dup2(streams[0], 0) >= 0;
        if (outputToError) ok = ok && ::dup2(2, 1) >= 0;
        ok = ok && (streams[1] < 0 || ::dup2(streams[1], 1) >= 0);
        ok = ok && (streams[2] < 0 || ::dup2(streams[2], 2) >= 0);
        ok = ok && (!folder || ::chdir(folder) == 0);
        if (ok) ::execve(argv[0], argv.data(), envp.data());
        const int failure = errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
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

std::optional<int> exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (exitCode_) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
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
    if (!exitCode_) ::kill(static_cast<pid_t>(id_), request == EndRequest::interrupt ? SIGINT : SIGTERM);
}

void Process::kill() {
    if (exitCode_) return;
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    (void)wait(std::chrono::milliseconds(3000));
}

void sleepMilliseconds(std::uint32_t ms) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& error) {
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        error = e ? e : "unknown error";
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(h));
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

const char* interfaceLibraryFileName() { return "libFMInterfaceDLL.so"; }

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
