#pragma once
// The common controls (version 6, as the window program's manifest asks),
// loaded at run time from the system, never imported: an imported
// comctl32.dll is loaded before main(), and the DLLs it uses in turn
// (uxtheme.dll, msimg32.dll, ...) would then be looked for beside the
// program first, where someone who may write that folder could have put
// copies. Loaded after Platform::restrictLibrarySearch(), everything it
// needs comes from the system folder.

#include <windows.h>
#include <commctrl.h>

namespace Zorv::Ui::Win32 {

struct CommonControls {
    decltype(&::InitCommonControlsEx) initCommonControlsEx = nullptr;
    decltype(&::SetWindowSubclass) setWindowSubclass = nullptr;
    decltype(&::DefSubclassProc) defSubclassProc = nullptr;
    decltype(&::RemoveWindowSubclass) removeWindowSubclass = nullptr;
    // Version 6 only; null with an older comctl32.dll.
    decltype(&::TaskDialogIndirect) taskDialogIndirect = nullptr;

    // Loaded on the first call; throws std::runtime_error naming the DLL
    // when it or one of the four required functions is missing.
    static const CommonControls& get();
};

// SetWindowTheme: `window`'s visual style, nulls for the system's own.
// UxTheme is no known DLL: imported, a copy beside the program would be
// loaded in its place; it comes from the system folder, and without it
// nothing changes.
void setWindowTheme(HWND window, const wchar_t* app, const wchar_t* classes);
// No visual style at all: the system's colour pairs alone. A class list
// that names no class opens no style; an empty one is not enough for
// wine, which then takes the control's own class.
void setNoWindowTheme(HWND window);

}  // namespace Zorv::Ui::Win32
