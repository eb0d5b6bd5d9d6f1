/*
 * Keeps a multi-line edit as a list of lines that grows at its end. Appending turns text into
 * lines ended by CR LF and inserts them at the end; reading splits the window's text again, so
 * what the user typed is included. The window holds the only copy of the text. Keys are filtered
 * so that Tab is left to the form's navigation.
 */
#include "ui/win32/Win32Memo.h"

#include "platform/windows/WideText.h"
#include "ui/Text.h"

namespace Zorv::Ui::Win32 {

namespace {

bool endsWithLineBreak(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\n' || text.back() == L'\r');
}

}  // namespace

Win32Memo::Win32Memo(const FormContext& context, const ControlSpec& controlSpec, const Birth& birth)
    : Win32Widget(context, controlSpec.name, controlSpec.tabOrder, birth, L"",
                  ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (controlSpec.verticalScrollBar ? WS_VSCROLL : 0), true) {
    setAccessibleName(controlSpec.accessibleName);
    SendMessageW(window(), EM_SETLIMITTEXT, 0, 0);  // no limit
    if (!controlSpec.text.empty()) append(controlSpec.text);
}

// An unfinished last line is ended first: with "ab" in the memo, appending "c" inserts CR LF, "c",
// CR LF.
void Win32Memo::append(const std::string& text) {
    const std::wstring current = windowText(window());
    std::wstring added = current.empty() || endsWithLineBreak(current) ? L"" : L"\r\n";
    for (const std::string& line : splitLines(text)) added += Platform::toWide(line) + L"\r\n";
    const auto end = static_cast<WPARAM>(current.size());
    // An empty selection at the end makes the replacement below an insertion; a selection of the
    // user's would otherwise be overwritten.
    SendMessageW(window(), EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(window(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    SendMessageW(window(), EM_SCROLLCARET, 0, 0);
}

std::vector<std::string> Win32Memo::lines() const {
    const std::wstring text = windowText(window());
    if (text.empty()) return {};
    std::vector<std::string> lines = splitLines(Platform::fromWide(text));
    // The final break ends a line and starts none, so the piece after it is dropped.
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
            // `lParam` is null when the query is not about a particular key. For Tab itself the
            // two wider flags must go as well, as either would still claim the key.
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
