#pragma once
// The log file: lines appended by several processes at once, kept to a
// size by renaming it to an older name. The rotation rule is written once
// (LogFile.cpp); opening, writing and the steps of a rotation are each
// platform's own half.

#include <cstdint>
#include <string>
#include <string_view>

namespace Zorv::Platform {

// A text file for people that several processes append lines to at once,
// kept to about `limitBytes`: once it has reached that, one writer renames
// it to `olderPath` (replacing the file there) and every writer goes on in
// a new file at `path`, so the two hold at most about twice the limit.
//
// Each line goes to the end of the file with one write, so lines of
// different processes never mix inside a line, and a line is in the file
// (not in a buffer of this process) when appendLine returns: a process
// killed at any moment loses at most the line it was writing. Lines end in
// the system's way (Windows: CR LF; POSIX: LF); on Windows a file this
// object creates starts with the UTF-8 byte-order mark, so Notepad shows it
// as UTF-8. `path` is UTF-8 on Windows, the system's bytes on POSIX.
//
// The size is looked at when the file is opened and after every 4 KiB (or
// an eighth of the limit, when less) that this object has written. Only the
// writer that holds a lock on the file now at `path`, taken without
// waiting, renames it; a writer that finds its file renamed by another
// opens the new one. A file at the limit that its writer cannot rename (a
// folder or a read-only file at `olderPath`, a folder that refuses the
// rename) takes no more lines: the file never grows past the limit and one
// look's worth of lines, and problem() says it is full. On Windows writers
// also take turns on that lock for each line, waiting a few milliseconds
// at most for another's line. Nothing here waits longer or reports an
// error: a file that cannot be opened or written (a read-only folder, a
// full disk, something other than a regular file at `path`, a symbolic
// link there, a file with a second name elsewhere: a hard link) loses the
// line, and the next line tries again only after close(). What stands at
// `path` is checked when the file is opened and again when it is renamed,
// never per line: a name replaced meanwhile is found at the next look.
// A line cut short by a full disk is ended when the file is next opened.
// The file is not inherited by child processes. One thread at a time.
class LogFile {
public:
    LogFile(std::string path, std::string olderPath, std::uint64_t limitBytes);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends `line` (which should hold no line break) and the line end,
    // opening the file first when it is not open. True when it was written.
    bool appendLine(std::string_view line);
    // Opens the file, as the next line would, when it is not open; true
    // when it is open. Nothing is written.
    bool ensureOpen();
    // Why the file is not open, after an open (or a line) that failed.
    enum class Problem {
        none,
        // The system refused this process the right to write there (a
        // read-only folder or file, a read-only file system).
        denied,
        // Something other than a regular file stands at the name: a
        // folder, a device, a FIFO, a socket.
        notAFile,
        // A symbolic link (Windows: any reparse point) stands at the name.
        link,
        // The file has a second name elsewhere (a hard link).
        secondName,
        // It has reached its limit and could not be renamed.
        full,
        // Anything else: a missing folder, a failed write.
        other,
    };
    Problem problem() const { return problem_; }
    // Lets go of the file; the next line opens it again, wherever it is then.
    void close();

private:
    // The platform's half. Sets problem_ when it fails.
    bool open();
    bool write(std::string_view bytes);
    // The line and the platform's line end, as one write.
    bool writeLine(std::string_view line);
    // The steps of a rotation, on the open file: whether it has reached
    // the limit; its rotation lock, taken without waiting, and let go;
    // whether `path_` names it still (never through a link); renaming
    // `path_` to `olderPath_`, replacing what is there; closing it.
    bool reachedLimit() const;
    bool tryLockForRotation();
    void unlockRotation();
    bool stillAtPath() const;
    bool renameToOlder();
    void closeHandle();

    // Renames the file once it has reached the limit; closes it, with
    // problem_ full, when it has and cannot be renamed.
    void rotateIfFull();

    std::string path_;
    std::string olderPath_;
    std::uint64_t limit_;
    std::uint64_t checkEvery_;
    std::uint64_t sinceCheck_ = 0;
    // A descriptor (POSIX) or a HANDLE (Windows); -1 when not open.
    std::intptr_t handle_ = -1;
    bool failed_ = false;
    Problem problem_ = Problem::none;
    std::string buffer_;
};

}  // namespace Zorv::Platform
