/*
 * Creates a child window, ties it to its C++ object and carries messages between the two. The
 * subclass brings the window's own messages to message, and the user data lets of find the object
 * from a handle, which routeFromChild needs to hand a parent's message to fromParent. Both ties
 * are made once the window exists and are undone by whichever ends first, the object or the
 * window.
 */
#include "ui/win32/Win32Control.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/windows/WideText.h"
#include "ui/win32/Win32Accessible.h"
#include "ui/win32/Win32CommonControls.h"

namespace Zorv::Ui::Win32 {

namespace {

constexpr UINT_PTR kSubclassId = 1;

// Sizes become edges: left 10, top 5, width 80, height 20 give {10, 5, 90, 25}.
RECT toRect(const Bounds& b) { return {b.left, b.top, b.left + b.width, b.top + b.height}; }

// The window a parent's notification or colour request comes from.
HWND sender(UINT message, WPARAM wParam, LPARAM lParam) {
    // A WM_COMMAND from a menu has 0 in lParam, so it gives null and stays with the parent.
    switch (message) {
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(lParam);
        case WM_DRAWITEM: {
            // A menu's item names no window.
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            return wParam != 0 ? item->hwndItem : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One more than the length, for the null that GetWindowTextW writes; the resize below cuts the
    // text to what was really copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, got)));
    return text;
}

Win32Control::Win32Control(const FormContext& context, std::string name, int tabOrder, const Birth& birth,
                           const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle)
    : context_(context),
      parent_(birth.parent),
      name_(std::move(name)),
      tabKey_{tabOrder < 0 ? INT_MAX : tabOrder, 1, birth.id} {
    const RECT at = toRect(birth.at);
    // Made where it belongs, so building the window moves nothing.
    window_ = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                              at.right - at.left, at.bottom - at.top, birth.parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(birth.id)), GetModuleHandleW(nullptr),
                              nullptr);
    if (!window_) throw Exception("Error creating window " + name_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(context_.font), FALSE);
    if (context_.systemColours) setNoWindowTheme(window_);
    placed_ = at;
    // An empty rectangle does not count as a place, so the next moveTo goes through even if it is
    // given the same one.
    isPlaced_ = !IsRectEmpty(&at);
    // The user data of a window belongs to whoever made it; found there,
    // the control costs its parent no call to the window system.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Installed after creation, so the messages sent while the window is made do not reach
    // message.
    CommonControls::get().setWindowSubclass(window_, subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

// The form destroys the windows; what is left of one is only let go.
Win32Control::~Win32Control() {
    // Null when WM_NCDESTROY came first and has already undone both ties.
    if (!window_) return;
    CommonControls::get().removeWindowSubclass(window_, subclassProc, kSubclassId);
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

std::wstring Win32Control::accessibleName() const {
    return accessibleName_.empty() ? windowText(window_) : accessibleName_;
}

void Win32Control::setAccessibleName(const std::string& name) { accessibleName_ = Platform::toWide(name); }

bool Win32Control::enabled() const { return IsWindowEnabled(window_) != FALSE; }

void Win32Control::enable(bool on) {
    const bool hadFocus = GetFocus() == window_;
    EnableWindow(window_, on ? TRUE : FALSE);
    if (!on && hadFocus) {
        HWND root = GetAncestor(window_, GA_ROOT);
        // The search can come back to this same window when there is no other tab stop; the form's
        // own window takes the focus then.
        HWND next = GetNextDlgTabItem(root, window_, FALSE);
        SetFocus(next && next != window_ ? next : root);
    }
}

bool Win32Control::moveTo(const Bounds& bounds) {
    const RECT at = toRect(bounds);
    // Compared with the last place set here, so a move made by other means goes unnoticed.
    if (isPlaced_ && EqualRect(&placed_, &at)) return false;
    SetWindowPos(window_, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = at;
    isPlaced_ = true;
    return true;
}

Win32Control* Win32Control::of(HWND window) {
    // Only child windows of this thread: a form keeps itself in its own
    // window's user data.
    if (!window || !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ||
        GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        return nullptr;
    }
    return reinterpret_cast<Win32Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool Win32Control::routeFromChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    Win32Control* child = of(sender(message, wParam, lParam));
    return child && child->fromParent(message, wParam, lParam, result);
}

LRESULT Win32Control::message(UINT message, WPARAM wParam, LPARAM lParam) {
    return passOn(message, wParam, lParam);
}

bool Win32Control::fromParent(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT Win32Control::passOn(UINT message, WPARAM wParam, LPARAM lParam) {
    return CommonControls::get().defSubclassProc(window_, message, wParam, lParam);
}

LRESULT CALLBACK Win32Control::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
    auto* control = reinterpret_cast<Win32Control*>(self);
    // The object may outlive its window, so the ties are cut and window_ is cleared. The last call
    // names the window itself, because passOn would use the null window_.
    if (message == WM_NCDESTROY) {
        CommonControls::get().removeWindowSubclass(window, subclassProc, kSubclassId);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        control->window_ = nullptr;
        return CommonControls::get().defSubclassProc(window, message, wParam, lParam);
    }
    if (message == WM_GETOBJECT) {
        // Zero means there is no answer of ours, and the message goes the usual way.
        if (const LRESULT answer = answerGetObject(window, wParam, lParam)) return answer;
    }
    return control->message(message, wParam, lParam);
}

}  // namespace Zorv::Ui::Win32
