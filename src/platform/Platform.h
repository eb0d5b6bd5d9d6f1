#pragma once
// The operating-system layer. One header; the POSIX or the Windows half is
// chosen by the build. Nothing here knows about the layers above it.
// Paths are narrow byte strings in the system code page.

#include <cstdint>
#include <memory>
#include <string>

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

// Runs the system command interpreter (COMSPEC, else cmd from PATH) with the
// arguments "/c", `batchPath`, `folder`, each passed as a separate argument.
// Waits without a time limit and returns its exit code, or -1 when it could
// not be started.
int runCommandInterpreter(const std::string& batchPath, const std::string& folder);

void sleepMilliseconds(std::uint32_t ms);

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

}  // namespace Zorv::Platform
