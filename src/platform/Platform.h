#pragma once
// The operating-system layer. One header; the POSIX or the Windows half is
// chosen by the build. Nothing here knows about the layers above it.
//
// Paths, arguments and environment values are UTF-8 on Windows, where the
// wide (W) system calls take them, so no letter is ever replaced by a
// look-alike of the ANSI code page; paths of any length work there. On
// POSIX they are the system's bytes, passed through unchanged.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
// as UTF-8.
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
    // Sets problem_ when it fails.
    bool open();
    // Renames the file once it has reached the limit; closes it, with
    // problem_ full, when it has and cannot be renamed.
    void rotateIfFull();
    bool write(std::string_view bytes);
    // The line and the platform's line end, as one write.
    bool writeLine(std::string_view line);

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

// This user's own folder for a program's files that cannot stay beside the
// program: Windows %LOCALAPPDATA%\`windowsName` (such as
// "Zorv\\KorektaBloku"), POSIX $XDG_STATE_HOME/`posixName` or, when that
// is unset or relative, ~/.local/state/`posixName`. Made when missing (on
// POSIX readable by this user only). Empty when there is no such folder or
// it cannot be made.
std::string userStateFolder(const std::string& windowsName, const std::string& posixName);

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
// folder never runs), with the arguments "/c", `batchPath` and `folder`.
// Waits without a time limit and returns its exit code, or -1 when no
// interpreter was found or it could not be started (`folder` missing too).
int runCommandInterpreter(const std::string& batchPath, const std::string& folder);

void sleepMilliseconds(std::uint32_t ms);

std::uint32_t currentProcessId();

// Ends this process at once with `exitCode`, from any thread: no
// destructor, exit handler or library's detach routine runs, so nothing
// the process waits on (a library call, a child) can hold it. What was
// written to files and standard streams stays written.
[[noreturn]] void endProcessNow(int exitCode);

// Every program's first step. Windows: from here on a library loaded by
// name alone comes from the system folder only, never from the program's
// folder, the current folder or PATH (where the system has that rule:
// Windows 8, or 7 with its 2011 loader update; before it, the current
// folder at least is left out). Libraries the program imports were loaded
// before, which is why it imports only Windows' known DLLs. POSIX: nothing.
void restrictLibrarySearch();

// A loaded shared library. Closing it is the destructor's job.
class SharedLibrary {
public:
    // Loads the library at `path`, a full path. Its own dependencies come
    // only from its folder and the system's (Windows: never the current
    // folder or PATH). Returns null and sets `error` to the system's
    // reason, UTF-8 and free of unfilled placeholders, on failure.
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

// How grave an event for the system's log is.
enum class EventLevel { information, warning, error };

// Reports one event to the system's log, for monitoring. Windows: the
// Application event log, under the event source `windowsSource`, as the
// message `id` of that source's message table with `inserts` (UTF-8).
// POSIX: syslog (facility user), under `posixIdent` with the process id,
// `text` (UTF-8, the message already formatted). Nothing is waited on
// longer than the system's own call, and a failure (no log service) is
// ignored. Safe from any thread.
void reportSystemEvent(const std::string& windowsSource, const std::string& posixIdent, EventLevel level,
                       std::uint32_t id, const std::vector<std::string>& inserts, const std::string& text);

enum class StandardStream { out, err };

// Writes UTF-8 text to standard output or error: to a console as
// characters (whatever the console's code page), to a pipe or a file as
// the UTF-8 bytes, unchanged.
void writeStandardStream(StandardStream which, std::string_view utf8);

}  // namespace Zorv::Platform
