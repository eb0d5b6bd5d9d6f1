/*
 * Sizes an edit's caption, places it above the edit and colours it to suit its panel. The
 * caption's size is kept with the DPI it was measured at, so that placing measures again only
 * after a DPI change. Under a look, the parent's colour request is answered with the look's label
 * colour and the panel's own brush.
 */
#include "ui/win32/Win32Label.h"

#include <commctrl.h>
#include <oleacc.h>

#include "platform/windows/WideText.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

Win32Label::Win32Label(const FormContext& context, const Win32Panel& host, const ControlSpec& edit,
                       const Birth& birth, Size text)
    : Win32Control(context, edit.name + "Label", edit.tabOrder, birth, WC_STATICW, Platform::toWide(edit.caption), SS_LEFT, 0),
      host_(host),
      text_(text),
      textDpi_(context.dpi) {
    setTabSub(0);
}

long Win32Label::accessibleRole() const { return ROLE_SYSTEM_STATICTEXT; }

Size Win32Label::measure(const FormContext& context, const std::wstring& text) {
    // The screen's DC serves here, so a text can be measured before its label has a window.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, context.font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The height is the font's and not the text's, so an empty caption still takes a full line.
    return {extent.cx, metrics.tmHeight};
}

void Win32Label::placeAbove(const Bounds& edit) {
    if (textDpi_ != context_.dpi) {
        text_ = measure(context_, windowText(window()));
        textDpi_ = context_.dpi;
    }
    place(labelBounds(edit, text_, context_.dpi));
}

bool Win32Label::fromParent(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // False leaves `result` unset and the colours to the system.
    if (message != WM_CTLCOLORSTATIC || !context_.look) return false;
    // On its panel's face.
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, rgb(context_.look->label));
    SetBkMode(dc, TRANSPARENT);
    result = reinterpret_cast<LRESULT>(host_.background());
    return true;
}

}  // namespace Zorv::Ui::Win32
