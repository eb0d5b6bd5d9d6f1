#include "ui/win32/Win32ToolTips.h"

#include <commctrl.h>

#include "platform/windows/SystemFolder.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

namespace {

// UxTheme is no known DLL: imported, a copy beside the program would be
// loaded in its place. Without it the tooltip keeps the system's look.
void setWindowTheme(HWND window, const wchar_t* app, const wchar_t* classes) {
    using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    static const Fn set = Platform::systemFunction<Fn>(L"uxtheme.dll", "SetWindowTheme");
    if (set) (void)set(window, app, classes);
}

}  // namespace

void Win32ToolTips::add(HWND control, HWND parent, const std::string& hint) {
    if (hint.empty()) return;
    if (!window_) {
        window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (!window_) return;
        colour();
    }
    std::wstring text = Platform::toWide(hint);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32ToolTips::setLook(const Look* look) {
    look_ = look;
    colour();
}

void Win32ToolTips::colour() {
    if (!window_) return;
    if (look_) {
        // Colours of their own only without the system's visual style.
        setWindowTheme(window_, L"", L"");
        SendMessageW(window_, TTM_SETTIPBKCOLOR, rgb(look_->toolTipBase), 0);
        SendMessageW(window_, TTM_SETTIPTEXTCOLOR, rgb(look_->toolTipText), 0);
    } else {
        setWindowTheme(window_, nullptr, nullptr);
    }
}

}  // namespace Zorv::Ui::Win32
