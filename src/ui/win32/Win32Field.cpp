#include "ui/win32/Win32Field.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"
#include "ui/Text.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

namespace {

bool endsWithLineBreak(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\n' || text.back() == L'\r');
}

}  // namespace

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
    if (base_) DeleteObject(base_);
    base_ = context_.look ? CreateSolidBrush(rgb(fieldLook().base)) : nullptr;
}

const FieldLook& Win32Field::fieldLook() const { return memo_ ? context_.look->memo : context_.look->edit; }

LRESULT Win32Field::message(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!context_.look) return passOn(message, wParam, lParam);
    switch (message) {
        case WM_NCPAINT: {
            const LRESULT r = passOn(message, wParam, lParam);
            paintEdge();
            return r;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const LRESULT r = passOn(message, wParam, lParam);
            RedrawWindow(window(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return r;
        }
        default:
            return passOn(message, wParam, lParam);
    }
}

bool Win32Field::fromParent(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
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
    setTabSub(0);
}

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
    label_.placeAbove(at);
}

LRESULT Win32Edit::message(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!digitsOnly_) return Win32Field::message(message, wParam, lParam);
    switch (message) {
        case WM_CHAR:
            if (wParam >= L' ' && (wParam < L'0' || wParam > L'9')) {
                MessageBeep(MB_OK);
                return 0;
            }
            break;
        case WM_PASTE: {
            // Only the digits of what is pasted.
            std::wstring digits;
            if (OpenClipboard(window())) {
                if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                        for (const wchar_t* c = text; *c; ++c) {
                            if (*c >= L'0' && *c <= L'9') digits += *c;
                        }
                        GlobalUnlock(data);
                    }
                }
                CloseClipboard();
            }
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
    if (!controlSpec.text.empty()) append(controlSpec.text);
}

void Win32Memo::append(const std::string& text) {
    const std::wstring current = windowText(window());
    std::wstring added = current.empty() || endsWithLineBreak(current) ? L"" : L"\r\n";
    for (const std::string& line : splitLines(text)) added += Platform::toWide(line) + L"\r\n";
    const auto end = static_cast<WPARAM>(current.size());
    SendMessageW(window(), EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    SendMessageW(window(), EM_SCROLLCARET, 0, 0);
}

std::vector<std::string> Win32Memo::lines() const {
    const std::wstring text = windowText(window());
    if (text.empty()) return {};
    std::vector<std::string> lines = splitLines(Platform::fromWide(text));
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

}  // namespace Zorv::Ui::Win32
