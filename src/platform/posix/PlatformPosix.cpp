#include "platform/Platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

std::string userInterfaceLanguage() {
    if (const auto list = environmentVariable("LANGUAGE"); list && !list->empty()) {
        const std::string first = list->substr(0, list->find(':'));
        if (!first.empty()) return first;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const auto value = environmentVariable(name); value && !value->empty()) return *value;
    }
    return {};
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

std::string userStateFolder(const std::string&, const std::string& posixName) {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    folder += "/" + posixName;
    // Each missing level, for this user only.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        (void)::mkdir(folder.substr(0, at).c_str(), 0700);
    }
    (void)::mkdir(folder.c_str(), 0700);
    return isDirectory(folder) ? folder : std::string();
}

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
        pauseForFile(kTemporaryPollMs);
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
    if (fd < 0) {
        const int error = errno;
        struct stat at {};
        if (error == EACCES || error == EPERM || error == EROFS) {
            problem_ = Problem::denied;
        } else if (error == ELOOP || (::lstat(path_.c_str(), &at) == 0 && S_ISLNK(at.st_mode))) {
            problem_ = Problem::link;
        } else if (error == EISDIR || error == ENXIO || error == ENODEV || error == ETXTBSY) {
            problem_ = Problem::notAFile;
        }
        return false;
    }
    // A file with another name elsewhere (a hard link) is never written:
    // a line would land in that file too.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        problem_ = S_ISREG(st.st_mode) && st.st_nlink != 1 ? Problem::secondName : Problem::notAFile;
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
    ::close(fd);
    handle_ = -1;
    if (!moved) {
        // Full for good: another line would grow it past its bound.
        problem_ = Problem::full;
        return;
    }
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

bool LogFile::writeLine(std::string_view line) {
    buffer_.assign(line);
    buffer_ += '\n';
    return write(buffer_);
}

void restrictLibrarySearch() {}

void sleepMilliseconds(std::uint32_t ms) {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

void endProcessNow(int exitCode) { ::_exit(exitCode); }

void reportSystemEvent(const std::string&, const std::string& posixIdent, EventLevel level, std::uint32_t,
                       const std::vector<std::string>&, const std::string& text) {
    const int priority = level == EventLevel::error     ? LOG_ERR
                         : level == EventLevel::warning ? LOG_WARNING
                                                        : LOG_INFO;
    // The ident must live until closelog().
    ::openlog(posixIdent.c_str(), LOG_PID, LOG_USER);
    ::syslog(priority, "%s", text.c_str());
    ::closelog();
}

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
