/*
 * Looks up system DLL functions at run time and keeps the pointers for later calls.
 * CommonControls::get fills its table on the first call and throws when a required function is
 * missing, while the theme functions quietly do nothing without theirs.
 */
#include "ui/win32/Win32CommonControls.h"

#include <stdexcept>

#include "platform/windows/SystemFolder.h"

namespace Zorv::Ui::Win32 {

namespace {

template <typename Fn>
void find(HMODULE module, const char* name, Fn& slot) {
    slot = Platform::moduleFunction<Fn>(module, name);
}

CommonControls load() {
    HMODULE module = Platform::systemLibrary(L"comctl32.dll");
    if (!module) throw std::runtime_error("comctl32.dll could not be loaded from the system");
    CommonControls c;
    find(module, "InitCommonControlsEx", c.initCommonControlsEx);
    find(module, "SetWindowSubclass", c.setWindowSubclass);
    find(module, "DefSubclassProc", c.defSubclassProc);
    find(module, "RemoveWindowSubclass", c.removeWindowSubclass);
    find(module, "TaskDialogIndirect", c.taskDialogIndirect);
    // taskDialogIndirect is not tested here, so whoever calls it must check it for null.
    if (!c.initCommonControlsEx || !c.setWindowSubclass || !c.defSubclassProc || !c.removeWindowSubclass) {
        throw std::runtime_error("comctl32.dll of the system lacks the window subclass functions");
    }
    return c;
}

}  // namespace

void setWindowTheme(HWND window, const wchar_t* app, const wchar_t* classes) {
    using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    static const Fn set = Platform::systemFunction<Fn>(L"uxtheme.dll", "SetWindowTheme");
    if (set) (void)set(window, app, classes);
}

void setNoWindowTheme(HWND window) { setWindowTheme(window, L" ", L" "); }

const CommonControls& CommonControls::get() {
    // If load throws, the static stays unset and the next call tries again.
    static const CommonControls controls = load();
    return controls;
}

}  // namespace Zorv::Ui::Win32
