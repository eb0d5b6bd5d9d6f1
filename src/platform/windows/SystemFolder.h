#pragma once
// What the programs take from Windows' system folder: its DLLs, loaded at
// run time, their functions, and its programs. Windows only.
//
// A program imports only the DLLs that Windows takes from its known set
// whatever the program's folder holds; any other system DLL it needs is
// loaded through here, after restrictLibrarySearch(), so that a copy
// planted beside the program is never loaded in its place.

#include <windows.h>

#include <string>

namespace Zorv::Platform {

// The system folder (as GetSystemDirectoryW names it), without a trailing
// separator; empty when the system cannot say.
std::wstring systemFolder();

// `name` (such as L"uxtheme.dll") from the system folder, never from
// another folder, with its own dependencies from the system folder too; a
// name the program's manifest redirects (comctl32.dll version 6) from the
// system's side-by-side store. Null when it cannot be loaded. Stays loaded
// until the process ends.
HMODULE systemLibrary(const wchar_t* name);

// The function `name` of `module` (loaded already), as `Fn`; null when
// either is missing.
template <typename Fn>
Fn moduleFunction(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// The function `name` of systemLibrary(`library`), as `Fn`; null when
// either is missing.
template <typename Fn>
Fn systemFunction(const wchar_t* library, const char* name) {
    return moduleFunction<Fn>(systemLibrary(library), name);
}

}  // namespace Zorv::Platform
