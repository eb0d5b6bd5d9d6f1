// The window's texts fit their controls on Win32, under wine, in each
// language at 96, 120 and 144 dpi (the rule: WindowFit.h): each measured
// with GetTextExtentPoint32W in the font the control draws with
// (WM_GETFONT), against the control's client area. The DPI changes as a
// move to another monitor changes it (WM_DPICHANGED), which lays out and
// letters the window as a start at that DPI does (Win32DpiTest).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "Win32Driver.h"
#include "Win32Rect.h"
#include "Win32TestSupport.h"
#include "WindowFit.h"
#include "app/Unit1.h"
#include "platform/windows/WideText.h"
#include "support/WrapperFixture.h"
#include "ui/win32/Win32Application.h"
#include "ui/win32/Win32Dpi.h"

namespace Zorv::Testing::Win32 {
namespace {

using Ui::Win32::Win32Application;

// `text` in the font `control` draws with: its width and its line height.
Ui::Size measured(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {extent.cx, metrics.tmHeight};
}

Ui::Size clientSize(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    return {r.right - r.left, r.bottom - r.top};
}

Ui::Bounds boundsOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

class Win32FitTest : public WrapperFixture, public ::testing::WithParamInterface<App::Language> {
protected:
    // Moves the window to a monitor of `dpi`.
    void moveTo(int dpi) {
        moveToDpi(Win32Application::windowOf(driver.form().form()),
                  {App::form1Spec().clientWidth, App::form1Spec().clientHeight}, dpi);
        driver.app().processMessages();
    }

    void measureAt(int dpi, std::vector<TextFit>& fits) {
        for (const char* name : {"btnOpen", "btnDisconnect", "btnGetErr", "btnFixErr", "btnFillDate"}) {
            HWND button = driver.handle(name);
            const std::wstring caption = textOf(button);
            const Ui::Size client = clientSize(button);
            const int edge = scaledBy(kButtonEdge, dpi);
            fits.push_back({name, Platform::fromWide(caption), measured(button, caption),
                            {client.width - 2 * edge, client.height - 2 * edge}, dpi});
        }
        std::map<std::string, Ui::Bounds> labels;
        for (const char* edit : {"edIpAddress", "edPort", "edCode"}) {
            const std::string name = std::string(edit) + "Label";
            HWND label = driver.handle(name);
            const std::wstring caption = textOf(label);
            fits.push_back({name, Platform::fromWide(caption), measured(label, caption), clientSize(label), dpi, true});
            labels[name] = boundsOf(placeInParent(label));
        }
        HWND bar = driver.handle("StatusBar");
        for (int part = 0; part < 3; ++part) {
            RECT r{};
            SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r));
            const int edge = scaledBy(kPartEdge, dpi);
            const std::string shown = driver.statusText(part);
            fits.push_back({"StatusBar part " + std::to_string(part), shown, measured(bar, Platform::toWide(shown)),
                            {r.right - r.left - 2 * edge - 1, r.bottom - r.top - 2}, dpi});
        }
        HWND memo = driver.handle("memo");
        const auto margins = static_cast<DWORD>(SendMessageW(memo, EM_GETMARGINS, 0, 0));
        const Ui::Size client = clientSize(memo);
        for (const std::string& line : driver.form().memo->lines()) {
            fits.push_back({"memo", line, measured(memo, Platform::toWide(line)),
                            {client.width - LOWORD(margins) - HIWORD(margins), client.height}, dpi});
        }

        // The labels stay on their panel and off every other control on it.
        std::map<std::string, Ui::Bounds> others;
        for (const char* name : {"btnOpen", "btnDisconnect", "btnGetErr", "btnFixErr", "btnFillDate", "edIpAddress",
                                 "edPort", "edCode"}) {
            others[name] = boundsOf(placeInParent(driver.handle(name)));
        }
        for (const auto& [name, at] : labels) others[name] = at;
        expectLabelsClear(labels, others, clientSize(driver.handle("Panel1")), dpi);
    }

    Win32Driver driver{wrapper.get(), env, GetParam()};
};

TEST_P(Win32FitTest, EveryTextFitsItsControlAtEachDpi) {
    // Every line of the log's own: connected, then not.
    driver.click("btnOpen");
    driver.click("btnDisconnect");
    ASSERT_EQ(driver.form().memo->lines().size(), 5u);

    std::vector<TextFit> fits;
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(dpi);
        moveTo(dpi);
        ASSERT_EQ(Win32Application::dpiOf(driver.form().form()), dpi);
        measureAt(dpi, fits);
    }
    const std::string font = fontInstalled(L"Tahoma") ? "Tahoma" : "the message font";
    expectEveryTextFits(fits, std::string("Win32, ") + App::languageCode(GetParam()) + ", " + font);
    moveTo(Ui::Win32::systemDpi());
}

INSTANTIATE_TEST_SUITE_P(Languages, Win32FitTest, ::testing::Values(App::Language::en, App::Language::sk),
                         [](const auto& info) { return std::string(App::languageCode(info.param)); });

}  // namespace
}  // namespace Zorv::Testing::Win32
