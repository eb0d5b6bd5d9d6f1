/*
 * Drives the real main window by control name: names are resolved to window handles, actions
 * become Win32 messages or calls, and results are read back from the controls and converted to the
 * plain types the shared suites compare. The application and the form live together in the driver,
 * and the form is shown and its messages processed before a test gets hold of it. Everything runs
 * on one thread, so actions that leave work queued are followed by processMessages where the
 * result depends on it. A modal box would hold up the action that opened it, so such actions go
 * through answeringBoxes.
 */
#pragma once
// The Win32 window for the suites every backend shares (WindowSuite.h),
// shown for real under wine and worked through its messages on the test's
// own thread. What a screen reader is told comes through oleacc's
// AccessibleObjectFromWindow, as a screen reader asks for it
// (AccessibleWindow).

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "WindowSuite.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Win32Application.h"

namespace Zorv::Testing::Win32 {

class Win32Driver {
public:
    Win32Driver(Wrapper* wrapper, Env& env, App::Language language = App::Language::en)
        : form_(std::make_unique<App::TForm1>(app_, wrapper, env, language)) {
        app_.show(form_->form());
        app_.processMessages();
    }
    // The form is destroyed while app_ is still alive, so that the messages this leaves in the
    // queue can be processed before the application goes.
    ~Win32Driver() {
        form_.reset();
        app_.processMessages();
    }
    Win32Driver(const Win32Driver&) = delete;
    Win32Driver& operator=(const Win32Driver&) = delete;

    App::TForm1& form() { return *form_; }
    Ui::Win32::Win32Application& app() { return app_; }
    HWND handle(const std::string& name) { return Ui::Win32::Win32Application::handleOf(form_->form(), name); }

    void focus(const std::string& name) { SetFocus(handle(name)); }
    // Compares the focused handle with each known control. "another window" means that something
    // outside this list has the focus, "none" that no window of this thread has it.
    std::string focused() {
        HWND focus = GetFocus();
        for (const char* name : {"memo", "btnFixErr", "btnGetErr", "btnOpen", "edCode", "edIpAddress", "edPort",
                                 "btnDisconnect", "btnFillDate", "StatusBar", "Panel1", "Form1"}) {
            if (handle(name) == focus) return name;
        }
        return focus ? "another window" : "none";
    }

    void press(Key key) {
        switch (key) {
            case Key::tab: return pressKey(app_, VK_TAB);
            case Key::shiftTab: return withShiftDown([&] { pressKey(app_, VK_TAB); });
            case Key::enter: return pressKey(app_, VK_RETURN);
            // Both Enter keys share the virtual key VK_RETURN; only the last argument tells the
            // keypad's from the main one.
            case Key::keypadEnter: return pressKey(app_, VK_RETURN, true);
            case Key::space: return pressKey(app_, VK_SPACE);
        }
    }
    void type(const std::string& text) { typeText(app_, Platform::toWide(text)); }
    void setText(const std::string& name, const std::string& text) {
        SetWindowTextW(handle(name), Platform::toWide(text).c_str());
    }
    // SendMessage returns only after the click has been handled, so a handler that opens a modal
    // box keeps this call waiting until the box is closed.
    void click(const std::string& name) { SendMessageW(handle(name), BM_CLICK, 0, 0); }
    bool busy() { return app_.busy(); }
    std::string caption() { return Platform::fromWide(textOf(window())); }
    Ui::Size clientSize() {
        RECT client;
        GetClientRect(window(), &client);
        return {client.right, client.bottom};
    }
    void resize(Ui::Size client) {
        // SetWindowPos takes the outer size, so the wanted client area is first grown by the
        // frame. If the frame took 8 pixels at the sides and bottom and 31 at the top, 434 x 321
        // would become {-8, -31, 442, 329}, that is 450 x 360; left and top turn negative, hence
        // the subtractions below.
        RECT outer{0, 0, client.width, client.height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_EXSTYLE)));
        SetWindowPos(window(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        app_.processMessages();
    }

    std::string text(const std::string& name) { return Platform::fromWide(textOf(handle(name))); }
    // The text of the tool tip that its parent keeps for the control.
    std::string hint(const std::string& name) {
        HWND tips = Ui::Win32::Win32Application::toolTipOf(form_->form());
        if (!tips) return {};
        wchar_t text[1024] = {};
        TOOLINFOW tool{};
        // The size of the structure without its last, reserved field, which older common controls
        // accept as well.
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        // A tool is found by the pair of parent window and id, the id being the control's own
        // handle. Both must match what was registered, or the text stays empty.
        tool.hwnd = GetParent(handle(name));
        tool.uId = reinterpret_cast<UINT_PTR>(handle(name));
        tool.lpszText = text;
        SendMessageW(tips, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        return Platform::fromWide(text);
    }
    // Without the tabs that align it.
    std::string statusText(int part) {
        wchar_t text[256] = {};
        SendMessageW(handle("StatusBar"), SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
        const std::string shown = Platform::fromWide(text);
        // For "\t\tOpened" the first other character is at 2, leaving "Opened". With nothing but
        // tabs, or no text, the search gives npos; capping it at the size makes substr return an
        // empty string instead of throwing.
        return shown.substr(std::min(shown.find_first_not_of('\t'), shown.size()));
    }
    Ui::Bounds place(const std::string& name) {
        const RECT r = placeInParent(handle(name));
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    std::vector<int> statusPartEdges() {
        int edges[8] = {};
        // The message returns the number of parts, which decides how many edges are handed on:
        // three parts give three values, and the unused zeros are dropped.
        const auto n = SendMessageW(handle("StatusBar"), SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges));
        return std::vector<int>(edges, edges + std::max<LRESULT>(0, n));
    }

    void useLook(Look look) {
        // A failed ASSERT leaves only this function: the test is marked as failed but carries on
        // with the look it had.
        ASSERT_TRUE(app_.trySetStyle(App::kStyleName));
        app_.setSystemColours(look == Look::systemColours);
        app_.processMessages();
    }
    Accessible accessible(const std::string& name) {
        const AccessibleWindow object(handle(name));
        if (!object) return {"<none>", Role::other};
        return {object.name(), roleOf(object.role())};
    }
    std::vector<Accessible> statusParts() {
        std::vector<Accessible> parts;
        const AccessibleWindow bar(handle("StatusBar"));
        // Accessible children are numbered from 1, since 0 stands for the bar itself.
        for (long i = 1; i <= bar.childCount(); ++i) parts.push_back({bar.name(i), roleOf(bar.role(i))});
        return parts;
    }
    // What the window shows on the screen, its edge included.
    Image pixels(const std::string& name) {
        HWND w = handle(name);
        // Repaints the frame, the background and the children at once, so that the pixels read
        // below are not left from an earlier state.
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        app_.processMessages();
        Shown shown = shownPixels(w);
        return {shown.width, shown.height, std::move(shown.pixels)};
    }

    std::vector<Box> answeringBoxes(const std::function<void()>& action, const std::function<void()>& whileUp = {}) {
        // Must exist before the action runs, because the action does not return while its box is
        // open. The boxes are answered with "OK" in the meantime.
        BoxAnswerer boxes("OK");
        // Set only when given, as calling an empty std::function throws. The box's handle is
        // dropped because the shared suites know nothing of window handles.
        if (whileUp) boxes.whileUp = [&](HWND) { whileUp(); };
        action();
        std::vector<Box> seen;
        for (const SeenBox& box : boxes.seen()) seen.push_back({box.text, box.buttons});
        return seen;
    }

private:
    HWND window() { return Ui::Win32::Win32Application::windowOf(form_->form()); }

    static Role roleOf(long role) {
        switch (role) {
            case ROLE_SYSTEM_TEXT: return Role::text;
            case ROLE_SYSTEM_PUSHBUTTON: return Role::pushButton;
            case ROLE_SYSTEM_GROUPING: return Role::grouping;
            case ROLE_SYSTEM_STATUSBAR: return Role::statusBar;
            case ROLE_SYSTEM_STATICTEXT: return Role::staticText;
            default: return Role::other;
        }
    }
    // The keyboard state this thread reads (IsDialogMessage asks it whether
    // Shift is down) with Shift held while `press` runs.
    static void withShiftDown(const std::function<void()>& press) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The high bit means that the key is down, the low one is its toggle state. Setting and
        // clearing only 0x80 keeps the toggle: 0x01 becomes 0x81 and then 0x01 again.
        keys[VK_SHIFT] |= 0x80;
        keys[VK_LSHIFT] |= 0x80;
        SetKeyboardState(keys);
        press();
        keys[VK_SHIFT] &= 0x7f;
        keys[VK_LSHIFT] &= 0x7f;
        SetKeyboardState(keys);
    }

    // Declared before form_, which is built from it and so has to be constructed later and
    // destroyed earlier.
    Ui::Win32::Win32Application app_;
    std::unique_ptr<App::TForm1> form_;
};

// The driver in each language, for the shared suites.
using Win32Drivers =
    ::testing::Types<InLanguage<Win32Driver, App::Language::en>, InLanguage<Win32Driver, App::Language::sk>>;

}  // namespace Zorv::Testing::Win32
