#pragma once
// The operating-system layer. One header; the POSIX or the Windows half is
// chosen by the build. Nothing here knows about the layers above it.
// Paths are narrow byte strings in the system code page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Zorv::Platform {

// Full path of the running executable, or empty when the system cannot say.
std::string executablePath();

// The separator used in paths this program builds.
char pathSeparator();

bool isDirectory(const std::string& path);
bool fileExists(const std::string& path);
// One level, default rights. The result is deliberately not reported.
void createDirectory(const std::string& path);

enum class ReadStatus {
    // Nothing exists at the path: also a link that names nothing, or a path
    // through a missing folder or through a file. `content` is empty.
    Missing,
    // A regular file, read to its end.
    Read,
    // Something exists but must not be used as a file: it is not a regular
    // file (a FIFO or pipe, a device such as /dev/zero or NUL, a folder, a
    // socket, a link to one of those), it cannot be opened (no right, in
    // use), it holds more than `maxBytes`, or a read failed part way.
    // `content` holds what was read before that: the first `maxBytes` bytes
    // of an oversized file, nothing when the object is not a regular file.
    Unusable,
};

// Reads the file at `path`, following symbolic links, into `content`. Only
// a regular file on disk is read at all: a FIFO or a device is never
// waited on or read from, and reading stops as soon as more than
// `maxBytes` have come.
ReadStatus readRegularFile(const std::string& path, std::string& content, std::size_t maxBytes);

// Replaces the file at `path` with `content` as one whole: a reader, and a
// process killed at any moment, see the old content or the new, never a
// truncated or mixed file. Returns true when the new content is in place.
//
// Returns false and changes nothing at the target when
//  - the target exists and is not a regular file (folder, FIFO, device);
//  - the target exists and this process may not write it (no write right,
//    a read-only attribute, a read-only file system): such a file is never
//    replaced by a new one;
//  - any step fails, for example an unwritable or missing folder.
//
// Symbolic links: the target is the file that the links at `path` finally
// name (a relative link is read against the folder it stands in; a loop
// fails). That file is replaced inside its own folder and the links stay
// links. A link that names a missing file creates that file.
//
// Rights: the new file has the replaced file's rights, never wider. On
// POSIX that is the mode bits (07777), the owner and the group; an owner
// this process cannot set stays this process's user, and a group it cannot
// set loses every group right. On Windows it is the replaced file's
// security descriptor (owner, DACL) and attributes. A target that did not
// exist is created with the rights a plain create gives (POSIX: 0666 less
// the umask; Windows: inherited from the folder).
//
// Temporary file: `<target>.tmp` (the target's full name plus ".tmp") in
// the target's folder; no other name is ever created. A save creates it
// exclusively and holds it locked (POSIX: flock; Windows: for example a
// handle that shares nothing) from creation until it is renamed over the
// target, so saves from several processes at once are serialised and each
// lands whole. A save may wait a few seconds for another save in progress
// (POSIX: about 5 s) and then fails, leaving the other save's file alone.
// A `<target>.tmp` that no running save holds is the leftover of a killed
// save: the next save removes it, under its lock, before it starts, so
// there is never more than one and a successful save leaves none. A save
// that fails removes its own. A `<target>.tmp` that cannot be taken (not a
// regular file, a link, or not openable by this process) makes the save
// fail and is left alone.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// Runs the system command interpreter with "/c", then `batchPath` and
// `folder` as two arguments that neither split at blanks nor let any
// character of theirs act on the interpreter (Windows: quoted for cmd.exe;
// POSIX: separate arguments, no shell). It inherits the standard handles.
// The interpreter is the program that COMSPEC names when COMSPEC holds an
// absolute path (POSIX: "/..."; Windows: "X:\..." or "\\server\...").
// Otherwise (unset, empty or relative) it is cmd.exe in the system folder
// on Windows, and on POSIX `cmd` searched in the absolute entries of PATH
// only, in their order: empty, "." and other relative entries are skipped.
// The current folder is never searched, so a `cmd` planted there never
// runs. Waits without a time limit and returns its exit code, or -1 when
// no interpreter was found or it could not be started.
int runCommandInterpreter(const std::string& batchPath, const std::string& folder);

void sleepMilliseconds(std::uint32_t ms);

std::uint32_t currentProcessId();

// A loaded shared library. Closing it is the destructor's job.
class SharedLibrary {
public:
    // Returns null and sets `error` to the system's reason on failure.
    static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Null when the symbol is not exported.
    void* symbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// File name of the vendor interface library on this platform.
const char* interfaceLibraryFileName();

enum class StandardStream { out, err };

// Writes UTF-8 text to standard output or error: to a console as
// characters (whatever the console's code page), to a pipe or a file as
// the UTF-8 bytes, unchanged.
void writeStandardStream(StandardStream which, std::string_view utf8);

}  // namespace Zorv::Platform
