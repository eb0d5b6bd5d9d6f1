// The POSIX half of LogFile: a descriptor opened for appending, never
// through a link; flock for the rotation's lock.
#include "platform/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Processes.h"

namespace Zorv::Platform {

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

bool LogFile::reachedLimit() const {
    struct stat mine {};
    return ::fstat(static_cast<int>(handle_), &mine) == 0 && static_cast<std::uint64_t>(mine.st_size) >= limit_;
}

bool LogFile::tryLockForRotation() { return ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0; }

void LogFile::unlockRotation() { (void)::flock(static_cast<int>(handle_), LOCK_UN); }

bool LogFile::stillAtPath() const {
    struct stat mine {}, named {};
    return ::fstat(static_cast<int>(handle_), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
           named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool LogFile::renameToOlder() { return ::rename(path_.c_str(), olderPath_.c_str()) == 0; }

void LogFile::closeHandle() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = -1;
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

}  // namespace Zorv::Platform
