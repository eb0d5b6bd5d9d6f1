/*
 * Gives each kind of form control its behaviour on top of a system window: colours, keys, text and
 * placing. With a look set, the controls paint themselves or answer the colour requests their
 * parent routes to them; without one, most of the drawing is left to the system. Panels and fields
 * hold brushes made from the look, so lookChanged must follow every change of it. Placing an edit
 * places its label too.
 */
#include "ui/win32/Win32Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "ui/Text.h"
#include "ui/win32/Win32Paint.h"
#include "platform/windows/WideText.h"

namespace Zorv::Ui::Win32 {

namespace {

DWORD tabStop(int tabOrder) { return tabOrder >= 0 ? WS_TABSTOP : 0; }

// Either half of a CRLF counts, so a text ending in a lone \r or \n is taken as ended as well.
bool endsWithLineBreak(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\n' || text.back() == L'\r');
}

}  // namespace

// ---- Panel

Win32Panel::Win32Panel(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, kPanelClass, L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  WS_EX_CONTROLPARENT) {
    makeBrush();
}

Win32Panel::~Win32Panel() {
    if (background_) DeleteObject(background_);
}

// Deletes the old brush before making the next, and goes back to null without a look, so the
// destructor never deletes a handle twice.
void Win32Panel::makeBrush() {
    if (background_) DeleteObject(background_);
    background_ = context_.look ? CreateSolidBrush(backdrop()) : nullptr;
}

// The one source of the panel's face colour: the brush is made from it, and the buttons on the
// panel pass it to their painting.
COLORREF Win32Panel::backdrop() const {
    return context_.look ? rgb(context_.look->frame(name()).background) : GetSysColor(COLOR_BTNFACE);
}

void Win32Panel::lookChanged() { makeBrush(); }

// The panel's own messages end up here too, after message has passed them on. A child's message
// goes to that child first; when the child declines it, DefWindowProcW gives the system's default
// answer.
LRESULT CALLBACK Win32Panel::classProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (routeFromChild(message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Panel::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Nonzero says the background is done, which spares the flicker of filling it twice.
            return 1;  // WM_PAINT fills it
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also marks the area as painted; without it WM_PAINT would come again
            // without end.
            HDC dc = BeginPaint(window(), &ps);
            RECT r;
            GetClientRect(window(), &r);
            // The look may be null here, unlike in the painting of the other controls.
            paintPanel(dc, r, context_.look, name());
            EndPaint(window(), &ps);
            return 0;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

// ---- Button

Win32Button::Win32Button(const FormContext& context, const Win32Panel& host, const ControlSpec& controlSpec,
                         const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, WC_BUTTONW, Platform::toWide(controlSpec.caption),
                  (context.look ? BS_OWNERDRAW : BS_PUSHBUTTON) | tabStop(controlSpec.tabOrder), 0),
      host_(host) {}

// The button types are values of one field, not flags. BS_OWNERDRAW is 0x0B and BS_PUSHBUTTON is
// 0, so without clearing the field first a button could never go back to the system's drawing.
void Win32Button::lookChanged() {
    const LONG_PTR style = GetWindowLongPtrW(window(), GWL_STYLE);
    SetWindowLongPtrW(window(), GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (context_.look ? BS_OWNERDRAW : BS_PUSHBUTTON));
}

bool Win32Button::pressByKey(HWND target, LPARAM keyData) {
    if (!dynamic_cast<Win32Button*>(of(target))) return false;
    // For Enter, keyData is 0x001C0001 on the first press and 0x401C0001 while it is held; the
    // difference is bit 30.
    const bool repeated = (keyData & (1L << 30)) != 0;
    if (!repeated && IsWindowEnabled(target)) {
        SendMessageW(GetParent(target), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
    }
    // True for a held key or a disabled button as well: the key was meant for a button, though
    // nothing was clicked.
    return true;
}

LRESULT Win32Button::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // Leaving is reported once for each request, so the request is made on entry, when the
            // flag is still false.
            if (!hovered_) {
                hovered_ = true;
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window(), 0};
                TrackMouseEvent(&track);
                if (context_.look) InvalidateRect(window(), nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            hovered_ = false;
            if (context_.look) InvalidateRect(window(), nullptr, FALSE);
            break;
        default:
            break;
    }
    // The system's button still needs the mouse messages for its own tracking of presses.
    return passOn(message, wParam, lParam);
}

bool Win32Button::fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return false;
            if (IsWindowEnabled(window())) invokeHandler(*context_.app, handler_);
            result = 0;
            return true;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Without a look the button does not have the owner-draw style, and draw would have no
            // look to read.
            if (item.CtlType != ODT_BUTTON || !context_.look) return false;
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
    // Disabled comes before pressed and pressed before hover, so a disabled button under the mouse
    // shows no hover.
    if (item.itemState & ODS_DISABLED) {
        state = ButtonState::disabled;
    } else if (item.itemState & ODS_SELECTED) {
        state = ButtonState::pressed;
    } else if (hovered_) {
        state = ButtonState::hover;
    }
    HGDIOBJ old = SelectObject(item.hDC, context_.font);
    paintButton(item.hDC, item.rcItem, *context_.look, state, (item.itemState & ODS_FOCUS) != 0, host_.backdrop(),
                windowText(item.hwndItem), context_.dpi);
    SelectObject(item.hDC, old);
}

// ---- Edit fields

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

void Win32Field::makeBrush() {
    // The brush is replaced, never changed, so the handle given out in fromParent is good only
    // until the next change of look.
    if (base_) DeleteObject(base_);
    base_ = context_.look ? CreateSolidBrush(rgb(fieldLook().base)) : nullptr;
}

// Reads the look without testing it, so callers must make sure there is one first.
const FieldLook& Win32Field::fieldLook() const { return memo_ ? context_.look->memo : context_.look->edit; }

LRESULT Win32Field::message(UINT message, WPARAM wParam, LPARAM lParam) {
    // All that follows reads the look; without one the field is wholly the system's.
    if (!context_.look) return passOn(message, wParam, lParam);
    switch (message) {
        case WM_NCPAINT: {
            // The system draws its frame and scroll bars first. The other way round, its edge
            // would cover ours.
            const LRESULT r = passOn(message, wParam, lParam);
            paintEdge();
            return r;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT r = passOn(message, wParam, lParam);
            // The edge shows whether the field has the focus. RDW_FRAME is needed to have it
            // repainted, because invalidating the client area alone does not reach the frame.
            RedrawWindow(window(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return r;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

bool Win32Field::fromParent(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // A read-only or disabled edit asks with WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT, so both
    // are answered.
    if ((message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) || !context_.look) return false;
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, rgb(fieldLook().text));
    // This colours the ground behind the letters, and the brush returned below fills the rest;
    // different colours would show as boxes around the text.
    SetBkColor(dc, rgb(fieldLook().base));
    result = reinterpret_cast<LRESULT>(base_);
    return true;
}

void Win32Field::paintEdge() {
    HDC dc = GetWindowDC(window());
    RECT r;
    GetWindowRect(window(), &r);
    // A window DC has its origin at the window's corner, frame included, so a window at {100, 50,
    // 300, 74} on the screen becomes {0, 0, 200, 24}.
    OffsetRect(&r, -r.left, -r.top);
    paintFieldEdge(dc, r, fieldLook(), GetFocus() == window());
    ReleaseDC(window(), dc);
}

// ---- Label

Win32Label::Win32Label(const FormContext& context, const Win32Panel& host, const ControlSpec& edit,
                       const Birth& birth, Size text)
    : Win32Control(context, edit.name + "Label", edit.tabOrder, birth, WC_STATICW, Platform::toWide(edit.caption), SS_LEFT, 0),
      host_(host),
      text_(text),
      textDpi_(context.dpi) {
    // The label shares its edit's tab order, and 0 against the edit's 1 puts it first whatever the
    // ids are: {3, 0, 8} sorts before {3, 1, 7}.
    setTabSub(0);
}

// Measures on the screen's DC, so no window of the control is needed yet. The height is the font's
// and not the text's, so an empty text is 0 wide but still a full line high.
Size Win32Label::measure(const FormContext& context, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, context.font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {extent.cx, metrics.tmHeight};
}

void Win32Label::placeAbove(const Bounds& edit) {
    // The size is measured again only after a change of DPI, and the context must already hold the
    // font for the new one.
    if (textDpi_ != context_.dpi) {
        text_ = measure(context_, windowText(window()));
        textDpi_ = context_.dpi;
    }
    place(labelBounds(edit, text_, context_.dpi));
}

bool Win32Label::fromParent(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_CTLCOLORSTATIC || !context_.look) return false;
    // On its panel's face.
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, rgb(context_.look->label));
    // Lets the panel's face show between the letters. The brush returned is the panel's and stays
    // the panel's to delete.
    SetBkMode(dc, TRANSPARENT);
    result = reinterpret_cast<LRESULT>(host_.background());
    return true;
}

// ---- Edit

Win32Edit::Win32Edit(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth, Win32Label& label)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, Platform::toWide(controlSpec.text),
                  ES_AUTOHSCROLL | (controlSpec.digitsOnly ? ES_NUMBER : 0), false),
      digitsOnly_(controlSpec.digitsOnly),
      label_(label) {}

std::string Win32Edit::text() const { return Platform::fromWide(windowText(window())); }

void Win32Edit::setText(const std::string& text) { SetWindowTextW(window(), Platform::toWide(text).c_str()); }

void Win32Edit::place(const Bounds& at) {
    moveTo(at);
    // Done even when the edit itself did not move, for the label may need measuring anew.
    label_.placeAbove(at);
}

LRESULT Win32Edit::message(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!digitsOnly_) return Win32Field::message(message, wParam, lParam);
    switch (message) {
        case WM_CHAR:
            // Codes below the space pass, or Backspace (8), Ctrl+C (3) and Ctrl+V (22) would stop
            // working. A letter such as 'a' (97) beeps and is dropped.
            if (wParam >= L' ' && (wParam < L'0' || wParam > L'9')) {
                MessageBeep(MB_OK);
                return 0;
            }
            break;
        // ES_NUMBER restrains typing and does not reliably hold for pasted text, so the paste is
        // done here and not passed on.
        case WM_PASTE: {
            // Only the digits of what is pasted.
            std::wstring digits;
            if (OpenClipboard(window())) {
                if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                        // Keeps the digits in their order and skips the rest: "12-34 a5" becomes
                        // "12345".
                        for (const wchar_t* c = text; *c; ++c) {
                            if (*c >= L'0' && *c <= L'9') digits += *c;
                        }
                        // The data belongs to the clipboard: it is unlocked, but not freed.
                        GlobalUnlock(data);
                    }
                }
                CloseClipboard();
            }
            // TRUE lets the user undo the paste like any other.
            SendMessageW(window(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
            return 0;
        }
        default:
            break;
    }
    return Win32Field::message(message, wParam, lParam);
}

// ---- Memo

Win32Memo::Win32Memo(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, L"",
                  ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (controlSpec.verticalScrollBar ? WS_VSCROLL : 0), true) {
    SendMessageW(window(), EM_SETLIMITTEXT, 0, 0);  // no limit
    // Goes through append, not the creation text, so its lines get the same breaks as later ones.
    if (!controlSpec.text.empty()) append(controlSpec.text);
}

void Win32Memo::append(const std::string& text) {
    const std::wstring current = windowText(window());
    // A break comes first only when the last line is still open: "b" added to "a" gives
    // "a\r\nb\r\n", and "c" added to that follows directly.
    std::wstring added = current.empty() || endsWithLineBreak(current) ? L"" : L"\r\n";
    for (const std::string& line : splitLines(text)) added += Platform::toWide(line) + L"\r\n";
    const auto end = static_cast<WPARAM>(current.size());
    // An empty selection at the end makes the replacement below an insertion, wherever the user's
    // caret or selection was. The position counts wide characters, as current does.
    SendMessageW(window(), EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    SendMessageW(window(), EM_SCROLLCARET, 0, 0);
}

std::vector<std::string> Win32Memo::lines() const {
    const std::wstring text = windowText(window());
    // An empty memo has no lines, rather than one empty line.
    if (text.empty()) return {};
    std::vector<std::string> lines = splitLines(Platform::fromWide(text));
    // A closing break ends a line and opens no new one, so the last piece of the split is taken
    // off. This matches the break that append puts after each line.
    if (endsWithLineBreak(text)) lines.pop_back();
    return lines;
}

LRESULT Win32Memo::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            // Tab moves on; the memo takes every other key it wants.
            LRESULT code = passOn(message, wParam, lParam);
            code &= ~static_cast<LRESULT>(DLGC_WANTTAB);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            // Either of these two codes would claim Tab even without DLGC_WANTTAB, so they are
            // withheld for that key alone. The message is null when the question is about no
            // particular key.
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
                code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
            }
            return code;
        }
        case WM_CHAR:
            if (wParam == L'\t') return 0;
            break;
        default:
            break;
    }
    return Win32Field::message(message, wParam, lParam);
}

// ---- Status bar

Win32StatusBar::Win32StatusBar(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth,
                               std::vector<StatusPanelSpec> panels)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, STATUSCLASSNAMEW, L"",
                  CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | SBARS_SIZEGRIP, 0),
      panels_(std::move(panels)) {
    setParts();  // before their texts
    for (int i = 0; i < panelCount(); ++i) show(i);
}

std::string Win32StatusBar::panelText(int index) const { return at(index).text; }

void Win32StatusBar::setPanelText(int index, const std::string& text) {
    // Kept as given, tabs included; only the copy shown in the window is changed.
    at(index).text = text;
    show(index);
}

void Win32StatusBar::place(const Bounds& bounds) {
    // moveTo must stand first: behind the DPI test it would be skipped whenever the DPI had
    // changed.
    if (moveTo(bounds) || partsDpi_ != context_.dpi) setParts();
}

void Win32StatusBar::setParts() {
    std::vector<int> edges = statusPartEdges(panels_, context_.dpi);
    SendMessageW(window(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    partsDpi_ = context_.dpi;
}

void Win32StatusBar::show(int index) {
    std::wstring text = Platform::toWide(at(index).text);
    // Tabs of the text itself would move it.
    std::replace(text.begin(), text.end(), L'\t', L' ');
    const TextAlign a = at(index).alignment;
    // Leading tabs are the status bar's own alignment marks, one for centre and two for right:
    // "42" aligned right is sent as "\t\t42". They are added after the text's tabs have been
    // replaced, or they would be lost too.
    text = (a == TextAlign::center ? L"\t" : a == TextAlign::right ? L"\t\t" : L"") + text;
    SendMessageW(window(), SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT Win32StatusBar::message(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a look the window draws itself from the parts and texts sent to it.
    if (!context_.look) return passOn(message, wParam, lParam);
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
        // A part whose rectangle cannot be had is left out, and the others are still painted.
        if (!SendMessageW(window(), SB_GETRECT, i, reinterpret_cast<LPARAM>(&part))) continue;
        // The text comes from panels_, not from the window, so it carries no alignment tabs; the
        // alignment goes along separately.
        parts.push_back({part, Platform::toWide(panels_[i].text), panels_[i].alignment});
    }
    RECT r;
    GetClientRect(window(), &r);
    HGDIOBJ old = SelectObject(dc, context_.font);
    paintStatusBar(dc, r, context_.look->frame(name()), parts, context_.dpi);
    // The form's font must not stay selected in a DC that EndPaint is about to give back.
    SelectObject(dc, old);
}

}  // namespace Zorv::Ui::Win32
