/*
 * Implements an edit that carries its label along when placed and, if digits only, filters what
 * the user types or pastes. Its message handler sees each message first and hands on to Win32Field
 * what it does not consume. Text crosses between the program's strings and the window's wide ones
 * in text and setText.
 */
#include "ui/win32/Win32Edit.h"

#include "platform/windows/WideText.h"

namespace Zorv::Ui::Win32 {

Win32Edit::Win32Edit(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth, Win32Label& label)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, Platform::toWide(controlSpec.text),
                  ES_AUTOHSCROLL | (controlSpec.digitsOnly ? ES_NUMBER : 0), false),
      digitsOnly_(controlSpec.digitsOnly),
      label_(label) {
    // Its label's text, whatever stands before it in the window.
    setAccessibleName(controlSpec.caption);
}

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
            // Characters below the space must pass, or Backspace (8) and Ctrl+V (22) would stop
            // working. An 'a' (97) beeps and goes no further.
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
            // "1a-2" on the clipboard goes in as "12" in place of the selection; TRUE lets the
            // user undo it.
            SendMessageW(window(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
            // Returning here keeps the EDIT control from pasting the unfiltered text as well.
            return 0;
        }
        default:
            break;
    }
    return Win32Field::message(message, wParam, lParam);
}

}  // namespace Zorv::Ui::Win32
