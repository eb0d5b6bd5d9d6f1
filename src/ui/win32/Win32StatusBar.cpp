/*
 * Shows a row of text parts whose texts and alignments are held here, while the system's status
 * bar control keeps the parts' places. Each text is also sent to the control, with its alignment
 * written as leading tabs. Painting asks the control for each part's rectangle but takes text and
 * alignment from the stored panels, so a change must reach both. The part edges depend on the DPI
 * and are set again when it changes.
 */
#include "ui/win32/Win32StatusBar.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <utility>

#include "platform/windows/WideText.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

// The CCS_ styles stop the control from sizing and aligning itself to its parent, so that place()
// decides where it goes.
Win32StatusBar::Win32StatusBar(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth,
                               std::vector<StatusPanelSpec> panels)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, STATUSCLASSNAMEW, L"",
                  CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | SBARS_SIZEGRIP, 0),
      panels_(std::move(panels)) {
    setAccessibleName(controlSpec.accessibleName);
    setParts();  // before their texts
    for (int i = 0; i < panelCount(); ++i) show(i);
}

std::string Win32StatusBar::panelText(int index) const { return at(index).text; }

void Win32StatusBar::setPanelText(int index, const std::string& text) {
    // Stored before it is shown, since show() reads it from there.
    at(index).text = text;
    show(index);
}

long Win32StatusBar::accessibleRole() const { return ROLE_SYSTEM_STATUSBAR; }

// The stored text, without the tabs that show() adds.
std::wstring Win32StatusBar::accessiblePartName(int part) const { return Platform::toWide(at(part).text); }

RECT Win32StatusBar::accessiblePartRect(int part) const {
    RECT r{};
    SendMessageW(window(), SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r));
    return r;
}

void Win32StatusBar::place(const Bounds& bounds) {
    // The edges are scaled, so a new DPI calls for new ones even where the bar itself did not have
    // to move.
    if (moveTo(bounds) || partsDpi_ != context_.dpi) setParts();
}

void Win32StatusBar::setParts() {
    std::vector<int> edges = statusPartEdges(panels_, context_.dpi);
    // The control expects the number of parts and the right edge of each.
    SendMessageW(window(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    partsDpi_ = context_.dpi;
}

void Win32StatusBar::show(int index) {
    std::wstring text = Platform::toWide(at(index).text);
    // Tabs of the text itself would move it.
    std::replace(text.begin(), text.end(), L'\t', L' ');
    const TextAlign a = at(index).alignment;
    // One leading tab centres a part's text and two align it right, so a centred "Ready" is sent
    // as a tab and "Ready".
    text = (a == TextAlign::center ? L"\t" : a == TextAlign::right ? L"\t\t" : L"") + text;
    // This also invalidates the part, which brings on the WM_PAINT that draws the new text.
    SendMessageW(window(), SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

// Painted here in every look: without one in the system's colour pairs,
// which a visual style of the control's own would not keep to.
LRESULT Win32StatusBar::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window(), &ps);
            paint(dc);
            EndPaint(window(), &ps);
            return 0;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

void Win32StatusBar::paint(HDC dc) const {
    std::vector<StatusPart> parts;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        RECT part;
        // A part for which the control gives no rectangle is left out, and `part` is not read.
        if (!SendMessageW(window(), SB_GETRECT, i, reinterpret_cast<LPARAM>(&part))) continue;
        parts.push_back({part, Platform::toWide(panels_[i].text), panels_[i].alignment});
    }
    RECT r;
    GetClientRect(window(), &r);
    // The DC from BeginPaint does not come with the form's font, and paintStatusBar draws in
    // whichever is selected.
    HGDIOBJ old = SelectObject(dc, context_.font);
    paintStatusBar(dc, r, context_.look ? context_.look->frame(name()) : systemFrame(), parts, context_.dpi);
    SelectObject(dc, old);
}

}  // namespace Zorv::Ui::Win32
