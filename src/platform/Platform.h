#pragma once
// The operating-system layer. One header; the POSIX or the Windows half is
// chosen by the build. Nothing here knows about the layers above it.
// Paths are narrow byte strings in the system code page.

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

// Replaces the file at `path` with `content` as one whole: a temporary file
// in the same folder, flushed, then renamed over the target. Returns false
// and leaves any existing file untouched when a step fails.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// Runs the system command interpreter with "/c", then `batchPath` and
// `folder` as two arguments that neither split at blanks nor let any
// character of theirs act on the interpreter (Windows: quoted for cmd.exe;
// POSIX: separate arguments, no shell). The interpreter is COMSPEC when it
// is an absolute path, else cmd (Windows: cmd.exe in the system folder;
// POSIX: from PATH). It inherits the standard handles. Waits without a
// time limit and returns its exit code, or -1 when it could not be
// started.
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
