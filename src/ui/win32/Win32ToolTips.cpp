/*
 * Makes the form's single tooltip control at the first hint that is not empty, and colours it.
 * setLook may come before or after that: it stores the choice, and colour() applies it at once or
 * when add() has made the control. The look is held by pointer, so it must live as long as it is
 * set here.
 */
#include "ui/win32/Win32ToolTips.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"
#include "ui/win32/Win32CommonControls.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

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
    // TTF_IDISHWND says that uId is a window handle; TTF_SUBCLASS lets the tooltip see the
    // control's mouse messages itself, without the form relaying them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32ToolTips::setLook(const Look* look, bool systemColours) {
    look_ = look;
    systemColours_ = systemColours;
    colour();
}

void Win32ToolTips::colour() {
    if (!window_) return;
    if (look_) {
        // Colours of their own only without the system's visual style.
        setNoWindowTheme(window_);
        SendMessageW(window_, TTM_SETTIPBKCOLOR, rgb(look_->toolTipBase), 0);
        SendMessageW(window_, TTM_SETTIPTEXTCOLOR, rgb(look_->toolTipText), 0);
    } else if (systemColours_) {
        setNoWindowTheme(window_);
    } else {
        setWindowTheme(window_, nullptr, nullptr);
    }
}

}  // namespace Zorv::Ui::Win32
