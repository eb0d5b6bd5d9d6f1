// TForm1 on the Win32 backend, shown for real under wine: what only this
// toolkit shows (its window tree, place on the screen, font and icon, the
// memo's own typing, pasting into the port, the status bar's parts, a
// change of DPI, its message boxes and the busy cursor), and the suites
// every backend shares (WindowSuite.h). The wrapper runs on the fake
// library table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Form1Layout.h"
#include "Win32Driver.h"
#include "Win32Rect.h"
#include "Win32TestSupport.h"
#include "app/Unit1.h"
#include "support/WrapperFixture.h"
#include "ui/win32/Win32Application.h"
#include "ui/win32/Win32Dpi.h"
#include "util/LocalDate.h"

namespace Zorv::Testing::Win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ui::Win32::Win32Application;

// The window shown on the fake library table, its clock at the time of day.
class Win32WindowTest : public WrapperFixture {
protected:
    HWND handle(const std::string& name) { return driver->handle(name); }
    std::string focusedName() { return driver->focused(); }

    // The font the controls are drawn with.
    LOGFONTW controlFont() {
        LOGFONTW font{};
        auto handleOfFont = reinterpret_cast<HFONT>(SendMessageW(handle("edCode"), WM_GETFONT, 0, 0));
        GetObjectW(handleOfFont, sizeof font, &font);
        return font;
    }

    std::unique_ptr<Win32Driver> driver = shownNow();
    Ui::Win32::Win32Application& app = driver->app();
    App::TForm1* form = &driver->form();
    HWND window = Win32Application::windowOf(form->form());

private:
    std::unique_ptr<Win32Driver> shownNow() {
        env.setNow(std::chrono::system_clock::now());
        return std::make_unique<Win32Driver>(wrapper.get(), env);
    }
};

// Where they sit in their parents: WindowSuite.h.
TEST_F(Win32WindowTest, ControlsAreWindowsOfTheirParents) {
    EXPECT_EQ(GetParent(handle("btnOpen")), handle("Panel1"));
    EXPECT_EQ(GetParent(handle("edCodeLabel")), handle("Panel1"));
    EXPECT_EQ(GetParent(handle("memo")), window);
    EXPECT_EQ(GetParent(handle("StatusBar")), window);
}

// Its caption and client area: WindowSuite.h.
TEST_F(Win32WindowTest, WindowHasItsPlaceFontAndIcon) {
    // In the middle of the work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_LE(std::abs((outer.left + outer.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);

    // Tahoma 8 pt where installed, else the system's message font.
    const LOGFONTW font = controlFont();
    if (fontInstalled(L"Tahoma")) {
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
        EXPECT_EQ(font.lfHeight, -11);
    } else {
        const LOGFONTW message = Ui::Win32::messageFont(96);
        EXPECT_STREQ(font.lfFaceName, message.lfFaceName);
        EXPECT_EQ(font.lfHeight, message.lfHeight);
    }

    for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
        ASSERT_NE(icon, nullptr) << kind;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bits{};
        GetObjectW(info.hbmColor, sizeof bits, &bits);
        EXPECT_EQ(bits.bmWidth, kind == ICON_BIG ? 32 : 16);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // The window's own taskbar button.
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
}

TEST_F(Win32WindowTest, TheCodeEditIsTheOneToolWithAHint) {
    HWND tips = Win32Application::toolTipOf(form->form());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(Win32WindowTest, TheMemoTakesTypingButTabLeavesItWithoutATab) {
    SetFocus(handle("memo"));
    SendMessageW(handle("memo"), EM_SETSEL, 0x7fffffff, 0x7fffffff);
    typeText(app, L"ab");
    pressKey(app, VK_RETURN);
    typeText(app, L"c");
    EXPECT_EQ(focusedName(), "memo");
    EXPECT_THAT(form->memo->lines(), ElementsAre("Closed", "ab", "c"));

    PostMessageW(handle("memo"), WM_CHAR, L'\t', 1);
    app.processMessages();
    pressKey(app, VK_TAB);
    EXPECT_EQ(focusedName(), "btnFixErr");
    EXPECT_EQ(textOf(handle("memo")).find(L'\t'), std::wstring::npos);
    EXPECT_THAT(form->memo->lines(), ElementsAre("Closed", "ab", "c"));
}

// Typed digits: WindowSuite.h.
TEST_F(Win32WindowTest, PortTakesPastedDigitsOnlyAndTheProgramsTextAsItIs) {
    form->edPort->setText("30001");
    SetFocus(handle("edPort"));

    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    const std::wstring pasted = L"4x5 6";
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(data), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
    SendMessageW(handle("edPort"), EM_SETSEL, 5, 5);
    SendMessageW(handle("edPort"), WM_PASTE, 0, 0);
    EXPECT_EQ(form->edPort->text(), "30001456");

    // Text set by the program is taken as it is.
    form->edPort->setText("12ab");
    EXPECT_EQ(form->edPort->text(), "12ab");
}

// The parts' edges: WindowSuite.h.
TEST_F(Win32WindowTest, StatusBarPartsAreAlignedByTheirTabs) {
    HWND bar = handle("StatusBar");
    // One tab centres a part's text, two align it right.
    auto partText = [&](int i) {
        wchar_t text[256] = {};
        SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return std::wstring(text);
    };
    EXPECT_EQ(partText(0), L"\tVer. 1.0");
    EXPECT_EQ(partText(1), L"\tPPEKK Disconnected");
    EXPECT_EQ(partText(2), L"\t\t\u00a9 2021 Zorv    ");

    SendMessageW(handle("btnOpen"), BM_CLICK, 0, 0);
    EXPECT_EQ(partText(1), L"\tPPEKK Connected");
    EXPECT_EQ(form->StatusBar->panelText(1), "PPEKK Connected");
}

TEST_F(Win32WindowTest, ADpiChangeScalesTheLayoutAndTheFontAndBack) {
    const LOGFONTW at96 = controlFont();
    for (int dpi : {144, 96}) {
        SCOPED_TRACE(dpi);
        moveToDpi(window, {App::form1Spec().clientWidth, App::form1Spec().clientHeight}, dpi);
        EXPECT_EQ(Win32Application::dpiOf(form->form()), dpi);
        // Wine keeps drawing the frame at the system's DPI, so the client
        // area is whatever the suggested outer size leaves.
        RECT client;
        GetClientRect(window, &client);
        Form1Arrangement shared(wrapper.get());
        for (const auto& [name, at] : shared.places({client.right, client.bottom}, dpi)) {
            SCOPED_TRACE(name);
            EXPECT_EQ(placeInParent(handle(name)), rectOf(at));
        }
        int edges[3] = {};
        SendMessageW(handle("StatusBar"), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        EXPECT_EQ(edges[1], shared.statusPartEdges(dpi)[1]);
        EXPECT_EQ(controlFont().lfHeight, MulDiv(at96.lfHeight, dpi, 96));
        const RECT label = placeInParent(handle("edCodeLabel"));
        EXPECT_EQ(label.bottom + scaledBy(Ui::kLabelSpacing, dpi), placeInParent(handle("edCode")).top);
    }
}

TEST_F(Win32WindowTest, TheBusyCursorShowsWhileTheWrapperWorks) {
    HCURSOR wait = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    std::vector<bool> busyAtCall;
    fm.onCall = [&](const std::string&) {
        // The window asks for its cursor as the mouse moves over it.
        SendMessageW(handle("memo"), WM_SETCURSOR, reinterpret_cast<WPARAM>(handle("memo")),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        busyAtCall.push_back(GetCursor() == wait);
    };
    SendMessageW(handle("btnOpen"), BM_CLICK, 0, 0);
    fm.onCall = nullptr;
    ASSERT_FALSE(busyAtCall.empty());
    EXPECT_THAT(busyAtCall, ::testing::Each(true));
    EXPECT_NE(GetCursor(), wait);
    EXPECT_FALSE(app.busy());
}

// What it logs and says: WindowSuite.h.
TEST_F(Win32WindowTest, ACommandsBoxHasNoIconAndTheProgramsName) {
    fm.setDefault("openFM", 7);
    BoxAnswerer boxes("OK");
    SendMessageW(handle("btnOpen"), BM_CLICK, 0, 0);

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Nepodarilo sa pripojiť na PPEKK");
    EXPECT_FALSE(boxes.seen()[0].icon);
    EXPECT_EQ(boxes.seen()[0].title, "gui_win32_tests");
}

TEST_F(Win32WindowTest, AnExceptionFromAHandlerGoesToTheExceptionDialog) {
    struct Case {
        std::function<void()> handler;
        std::string shown;
    };
    const Case cases[] = {
        {[] { throw Ui::Exception("Access violation"); }, "Access violation"},
        {[] { throw std::runtime_error("not for the user"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        form->btnFillDate->setOnClick(c.handler);
        BoxAnswerer boxes("OK");
        SendMessageW(handle("btnFillDate"), BM_CLICK, 0, 0);
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, c.shown);
        EXPECT_THAT(boxes.seen()[0].buttons, ElementsAre("OK"));
        EXPECT_TRUE(boxes.seen()[0].icon);
        EXPECT_TRUE(IsWindow(window));
    }
}

// What every backend's window does alike: WindowSuite.h.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32Window, WindowBehaviour, Win32Drivers, ByLanguage);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32Window, WindowForEveryone, Win32Drivers, ByLanguage);

}  // namespace
}  // namespace Zorv::Testing::Win32
