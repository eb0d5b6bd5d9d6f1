/*
 * Paints a panel's face and edge, and supplies the brush and colour that the controls on it use as
 * their background. The brush exists only under a look and is made again when the look changes.
 * Messages that children send to the panel are offered to the children first, and the rest get the
 * default handling.
 */
#include "ui/win32/Win32Panel.h"

#include <oleacc.h>

#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

// WS_CLIPCHILDREN keeps the panel's painting off its controls, and WS_EX_CONTROLPARENT lets Tab
// navigation reach them.
Win32Panel::Win32Panel(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, kPanelClass, L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  WS_EX_CONTROLPARENT) {
    setAccessibleName(controlSpec.accessibleName);
    makeBrush();
}

Win32Panel::~Win32Panel() {
    if (background_) DeleteObject(background_);
}

// The panel owns the brush, so the old one is deleted here; handles fetched from background()
// earlier are then no longer valid.
void Win32Panel::makeBrush() {
    if (background_) DeleteObject(background_);
    background_ = context_.look ? CreateSolidBrush(backdrop()) : nullptr;
}

COLORREF Win32Panel::backdrop() const {
    // The same frame entry that paintPanel fills the face with, so controls blend in.
    return context_.look ? rgb(context_.look->frame(name()).background) : GetSysColor(COLOR_BTNFACE);
}

void Win32Panel::lookChanged() { makeBrush(); }

// Named for what it holds, and entered as a group.
long Win32Panel::accessibleRole() const { return ROLE_SYSTEM_GROUPING; }

LRESULT CALLBACK Win32Panel::classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (routeFromChild(message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Panel::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills it
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window(), &ps);
            RECT r;
            GetClientRect(window(), &r);
            paintPanel(dc, r, context_.look, name());
            EndPaint(window(), &ps);
            return 0;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

}  // namespace Zorv::Ui::Win32
