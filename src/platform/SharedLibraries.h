#pragma once
// Shared libraries: where a load by name may look, and loading one by its
// full path. The POSIX or the Windows half is chosen by the build.

#include <memory>
#include <string>

namespace Zorv::Platform {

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
    // Loads the library at `path`, a full path (UTF-8 on Windows). Its own
    // dependencies come only from its folder and the system's (Windows:
    // never the current folder or PATH). Returns null and sets `error` to
    // the system's reason, UTF-8 and free of unfilled placeholders, on
    // failure.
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

}  // namespace Zorv::Platform
