/*
 * Colours an EDIT control and draws its edge. The brush base_ follows the look: it is made in the
 * constructor, remade by lookChanged and lent to the system in fromParent. paintEdge draws over
 * the frame once the control has painted its own.
 */
#include "ui/win32/Win32Field.h"

#include <commctrl.h>
#include <oleacc.h>

#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

Win32Field::Win32Field(const FormContext& context, std::string name, int tabOrder, const Birth& birth,
                       const std::wstring& text, DWORD style, bool memo)
    : Win32Control(context, std::move(name), tabOrder, birth, WC_EDITW, text, style | tabStop(tabOrder),
                   WS_EX_CLIENTEDGE),
      memo_(memo) {
    makeBrush();
}

Win32Field::~Win32Field() {
    if (base_) DeleteObject(base_);
}

void Win32Field::lookChanged() { makeBrush(); }

long Win32Field::accessibleRole() const { return ROLE_SYSTEM_TEXT; }

void Win32Field::makeBrush() {
    if (base_) DeleteObject(base_);
    base_ = context_.look ? CreateSolidBrush(rgb(fieldLook().base)) : nullptr;
}

// Reads through context_.look without a test, so callers make sure first that there is a look.
const FieldLook& Win32Field::fieldLook() const { return memo_ ? context_.look->memo : context_.look->edit; }

// The edge carries the focus mark in every look, and the look's colours
// under one.
LRESULT Win32Field::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCPAINT: {
            const LRESULT r = passOn(message, wParam, lParam);
            paintEdge();
            return r;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT r = passOn(message, wParam, lParam);
            // The focus mark lies in the frame, which a change of focus does not repaint.
            // RDW_FRAME brings a WM_NCPAINT, and with it paintEdge.
            RedrawWindow(window(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return r;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

bool Win32Field::fromParent(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // A disabled or read-only EDIT asks with WM_CTLCOLORSTATIC, so both messages get the same
    // answer.
    if ((message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) || !context_.look) return false;
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, rgb(fieldLook().text));
    SetBkColor(dc, rgb(fieldLook().base));
    result = reinterpret_cast<LRESULT>(base_);
    return true;
}

void Win32Field::paintEdge() {
    HDC dc = GetWindowDC(window());
    RECT r;
    GetWindowRect(window(), &r);
    // A window DC counts from the window's own corner: (100, 50)-(220, 74) on the screen becomes
    // (0, 0)-(120, 24).
    OffsetRect(&r, -r.left, -r.top);
    const bool focused = GetFocus() == window();
    if (context_.look) paintFieldEdge(dc, r, fieldLook(), focused);
    if (focused) paintFocusMark(dc, r);
    ReleaseDC(window(), dc);
}

}  // namespace Zorv::Ui::Win32
