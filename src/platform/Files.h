#pragma once
// Files and folders: reading a regular file, making a new one, and the
// atomic save. The POSIX or the Windows half is chosen by the build.
//
// Paths are UTF-8 on Windows, where the wide (W) system calls take them,
// so no letter is ever replaced by a look-alike of the ANSI code page;
// paths of any length work there. On POSIX they are the system's bytes,
// passed through unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorv::Platform {

// The separator used in paths this program builds.
char pathSeparator();

bool isDirectory(const std::string& path);
bool fileExists(const std::string& path);
// One level, default rights. The result is deliberately not reported.
void createDirectory(const std::string& path);
// Creates a new file holding `content`. False, and nothing written, when
// something already exists at `path` or the file cannot be made.
bool createNewFile(const std::string& path, std::string_view content);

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
// the target's folder; no other name is ever created. A save creates it as
// a new file (never opening one that exists) and holds it locked (POSIX:
// flock; Windows: a handle that shares nothing) from creation until it is
// renamed over the target, so saves from several processes at once are
// serialised and each lands whole. A save may wait about 5 s for another
// save in progress and then fails, leaving the other save's file alone.
// A `<target>.tmp` that no running save holds is the leftover of a killed
// save, or something else that took the name: the next save removes the
// name before it starts, never writing through it, so a hard link, a
// symbolic link or a FIFO there leaves what it names untouched. There is
// never more than one, and a successful save leaves none. A save that
// fails removes its own. A leftover that cannot be removed (another
// user's, read-only, a folder that is not empty) makes the save fail.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// The pause between two tries at a file that another process holds for a
// moment (the waits of replaceFileAtomically and of reading a file on
// Windows): sleepMilliseconds unless replaced. Those waits count their
// pauses, not the time that passes, so a test that replaces it acts at the
// moment a save waits, and nothing it checks depends on time. `pause` is
// never null. Returns the pause it replaces; safe from any thread, but a
// replacement holds for every file call of the process.
using FilePause = void (*)(std::uint32_t ms);
FilePause setFilePause(FilePause pause);
void pauseForFile(std::uint32_t ms);

// This user's own folder for a program's files that cannot stay beside the
// program: Windows %LOCALAPPDATA%\`windowsName` (such as
// "Zorv\\KorektaBloku"), POSIX $XDG_STATE_HOME/`posixName` or, when that
// is unset or relative, ~/.local/state/`posixName`. Made when missing (on
// POSIX readable by this user only). Empty when there is no such folder or
// it cannot be made. With `make` false nothing is made: the folder as it
// would be, whether it is there or not (empty when the system has none).
std::string userStateFolder(const std::string& windowsName, const std::string& posixName, bool make = true);

}  // namespace Zorv::Platform
