/*
 * Turns a system BUTTON window into a form's button that runs a handler and, under a look or the
 * system's colours, is painted here. A click reaches the parent as WM_COMMAND and is routed back
 * to fromParent, which runs the handler; WM_DRAWITEM takes the same way to draw. The window style
 * and the drawing both follow ownerDrawn, so lookChanged has to rewrite the style once the context
 * has changed. The hover flag kept by message is read by draw.
 */
#include "ui/win32/Win32Button.h"

#include <commctrl.h>
#include <oleacc.h>

#include "platform/windows/WideText.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

namespace {

// Drawn by us under a look, and in the system's colours, which a visual
// style of the system's own button would not keep to (wine's keeps its
// own whatever it is told).
bool ownerDrawn(const FormContext& context) { return context.look || context.systemColours; }

}  // namespace

// The panel is kept by reference for the backdrop that draw asks of it, so it must outlive the
// button.
Win32Button::Win32Button(const FormContext& context, const Win32Panel& host, const ControlSpec& controlSpec,
                         const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, WC_BUTTONW, Platform::toWide(controlSpec.caption),
                  (ownerDrawn(context) ? BS_OWNERDRAW : BS_PUSHBUTTON) | tabStop(controlSpec.tabOrder), 0),
      host_(host) {}

// A push button, drawn by the system or by us.
long Win32Button::accessibleRole() const { return ROLE_SYSTEM_PUSHBUTTON; }

void Win32Button::lookChanged() {
    const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
    SetWindowLongPtrW(window(), GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (ownerDrawn(context_) ? BS_OWNERDRAW : BS_PUSHBUTTON));
}

bool Win32Button::pressByKey(HWND target, LPARAM keyData) {
    if (!dynamic_cast<Win32Button*>(of(target))) return false;
    // Bit 30 is set when the key was already down. A held key still returns true, but sends no
    // further click.
    const bool repeated = (keyData & (1L << 30)) != 0;
    if (!repeated && IsWindowEnabled(target)) {
        // The same message the system's button sends, so a key press reaches the handler by the
        // way a mouse click takes.
        SendMessageW(GetParent(target), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
    }
    return true;
}

LRESULT Win32Button::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // TME_LEAVE gives one WM_MOUSELEAVE and is then used up, so each entry asks for it
            // anew; the flag spares a repaint on every move.
            if (!hovered_) {
                hovered_ = true;
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window(), 0};
                TrackMouseEvent(&track);
                if (ownerDrawn(context_)) InvalidateRect(window(), nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            hovered_ = false;
            if (ownerDrawn(context_)) InvalidateRect(window(), nullptr, FALSE);
            break;
        default:
            break;
    }
    return passOn(message, wParam, lParam);
}

bool Win32Button::fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return false;
            // A click on a disabled button counts as dealt with, but runs nothing.
            if (IsWindowEnabled(window())) invokeHandler(*context_.app, handler_);
            result = 0;
            return true;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlType != ODT_BUTTON || !ownerDrawn(context_)) return false;
            draw(item);
            result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

void Win32Button::draw(const DRAWITEMSTRUCT& item) const {
    ButtonState state = ButtonState::normal;
    // The order is the precedence: a button held down under the mouse is drawn pressed, not
    // hovered.
    if (item.itemState & ODS_DISABLED) {
        state = ButtonState::disabled;
    } else if (item.itemState & ODS_SELECTED) {
        state = ButtonState::pressed;
    } else if (hovered_) {
        state = ButtonState::hover;
    }
    HGDIOBJ old = SelectObject(item.hDC, context_.font);
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    if (context_.look) {
        paintButton(item.hDC, item.rcItem, *context_.look, state, focused, host_.backdrop(), windowText(item.hwndItem),
                    context_.dpi);
    } else {
        paintSystemButton(item.hDC, item.rcItem, state, focused, windowText(item.hwndItem), context_.dpi);
    }
    SelectObject(item.hDC, old);
}

}  // namespace Zorv::Ui::Win32
