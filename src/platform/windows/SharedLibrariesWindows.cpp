// Loading libraries on Windows: the search restricted to the system folder
// for every load by name, system DLLs by that rule, and the vendor's
// interface library by its full path.
#include "platform/SharedLibraries.h"
#include "platform/windows/SystemFolder.h"

#include <string>

#include "platform/windows/WideText.h"

namespace Zorv::Platform {

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// SetDefaultDllDirectories and the LOAD_LIBRARY_SEARCH_* flags come with
// Windows 8, and with Windows 7's 2011 loader update (KB2533623).
SetDefaultDllDirectoriesFn setDefaultDllDirectories() {
    return moduleFunction<SetDefaultDllDirectoriesFn>(::GetModuleHandleW(L"kernel32.dll"),
                                                      "SetDefaultDllDirectories");
}

bool searchFlagsKnown() {
    static const bool known = setDefaultDllDirectories() != nullptr;
    return known;
}

}  // namespace

std::wstring systemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(folder, n);
}

void restrictLibrarySearch() {
    // Without the search flags, at least the current folder goes.
    ::SetDllDirectoryW(L"");
    if (SetDefaultDllDirectoriesFn set = setDefaultDllDirectories()) (void)set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE systemLibrary(const wchar_t* name) {
    // A name that the manifest redirects (comctl32 version 6) comes from
    // the side-by-side store, which is asked before any folder.
    if (searchFlagsKnown()) return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ACTCTX_SECTION_KEYED_DATA redirected{};
    redirected.cbSize = sizeof redirected;
    if (::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &redirected)) {
        return ::LoadLibraryW(name);
    }
    // By its full path; its dependencies are then looked for in the
    // system folder first.
    const std::wstring folder = systemFolder();
    if (folder.empty()) return nullptr;
    return ::LoadLibraryExW((folder + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& error) {
    // The current folder is never searched, for the library's own
    // dependencies either: they come from its folder and the system's, or,
    // before Windows 8 without its loader update, beside it and on the
    // standard path less the current folder.
    static const bool searchFlags = [] {
        ::SetDllDirectoryW(L"");
        return searchFlagsKnown();
    }();
    const DWORD flags = searchFlags ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                                    : LOAD_WITH_ALTERED_SEARCH_PATH;
    HMODULE h = ::LoadLibraryExW(widePath(path).c_str(), nullptr, flags);
    if (!h) {
        const std::wstring wide = toWide(path);
        error = systemMessage(::GetLastError(), wide.substr(wide.find_last_of(L"\\/") + 1));
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(reinterpret_cast<void*>(h)));
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace Zorv::Platform
