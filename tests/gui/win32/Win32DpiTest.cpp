// The window at the DPI the system starts the program with: laid out and
// lettered for it from the start. The 144 DPI case runs this test program
// again with the desktop set to 144 DPI (wine reads LogPixels when a
// program starts), which is why these tests hold the desktop alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>

#include "Form1Layout.h"
#include "Win32Rect.h"
#include "Win32TestSupport.h"
#include "app/Unit1.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WrapperFixture.h"
#include "ui/win32/Win32Application.h"
#include "ui/win32/Win32Dpi.h"
#include "platform/windows/WideText.h"

namespace Zorv::Testing::Win32 {
namespace {

using Ui::Win32::Win32Application;

// Set by the 144 DPI case for the run of this program it starts.
constexpr const char* kExpectedDpi = "ZORV_TEST_EXPECT_DPI";

// The suite name matters: the 144 DPI case selects it by the filter "Win32DpiTest.*" and expects
// exactly one test to pass, so a second test in this fixture means changing that check too.
// Win32DpiAt144Test does not match the filter, which keeps the started program from starting
// itself again.
class Win32DpiTest : public WrapperFixture {};

TEST_F(Win32DpiTest, TheWindowIsLaidOutAndLetteredForTheSystemsDpi) {
    const int dpi = Ui::Win32::systemDpi();
    // In an ordinary run the variable is unset and whatever DPI the desktop has is accepted. In
    // the started run it must be the expected one, or the rest would pass at the old DPI and prove
    // nothing about scaling.
    if (const std::string expected = getEnv(kExpectedDpi); !expected.empty()) {
        ASSERT_EQ(dpi, std::stoi(expected)) << "the desktop's DPI did not take";
    }
    Win32Application app;
    auto form = std::make_unique<App::TForm1>(app, wrapper.get());
    app.show(form->form());
    app.processMessages();
    EXPECT_EQ(Win32Application::dpiOf(form->form()), dpi);

    HWND window = Win32Application::windowOf(form->form());
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, scaledBy(App::form1Spec().clientWidth, dpi));
    EXPECT_EQ(client.bottom, scaledBy(App::form1Spec().clientHeight, dpi));
    Form1Arrangement shared(wrapper.get());
    for (const auto& [name, at] : shared.places(dpi)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(placeInParent(Win32Application::handleOf(form->form(), name)), rectOf(at));
    }
    int edges[3] = {};
    // Fills in the right edge of each part. The array starts at zero, so a part the bar lacks
    // shows up as a mismatch.
    SendMessageW(Win32Application::handleOf(form->form(), "StatusBar"), SB_GETPARTS, 3,
                 reinterpret_cast<LPARAM>(edges));
    const std::vector<int> drawnEdges = shared.statusPartEdges(dpi);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(edges[i], drawnEdges[static_cast<std::size_t>(i)]) << i;

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(
                   SendMessageW(Win32Application::handleOf(form->form(), "btnOpen"), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    if (fontInstalled(L"Tahoma")) {
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
        // A negative lfHeight asks for the height of the characters without internal leading.
        // MulDiv rounds to nearest: at 144 DPI, 11 * 144 / 96 = 16.5 becomes 17, so -17 is
        // expected.
        EXPECT_EQ(font.lfHeight, -scaledBy(11, dpi));
    } else {
        EXPECT_EQ(font.lfHeight, Ui::Win32::messageFont(dpi).lfHeight);
    }
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    ICONINFO info{};
    ASSERT_TRUE(icon && GetIconInfo(icon, &info));
    BITMAP bits{};
    GetObjectW(info.hbmColor, sizeof bits, &bits);
    // The small icon is 16 pixels wide at 96 DPI and 24 at 144, so the window must pick or make
    // one of that size.
    EXPECT_EQ(bits.bmWidth, scaledBy(16, dpi));
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete. The icon itself
    // came from WM_GETICON and is not ours to destroy.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The form goes first, while the application it was built on still exists; the messages its
    // end leaves behind are then processed.
    form.reset();
    app.processMessages();
}

// Sets the desktop's DPI for programs started while it lives, and puts
// back what was there.
class DesktopDpi {
public:
    explicit DesktopDpi(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof previous_;
        // Remembers whether the value existed at all, so that the destructor can tell restoring a
        // number from removing the value.
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~DesktopDpi() {
        if (had_) {
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_),
                           sizeof previous_);
        } else {
            RegDeleteValueW(key_, L"LogPixels");
        }
        RegCloseKey(key_);
    }
    DesktopDpi(const DesktopDpi&) = delete;
    DesktopDpi& operator=(const DesktopDpi&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD previous_ = 0;
    bool had_ = false;
};

TEST(Win32DpiAt144Test, TheLayoutTheFontAndTheIconsScaleByOneAndAHalf) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    TempDir tmp;
    RunResult run;
    {
        // The setting must last until the started program has ended, as it is read at that
        // program's start. The inner scope then puts the desktop back before the results are
        // checked.
        DesktopDpi desktop(144);
        ProcessOptions options;
        options.env = {std::string(kExpectedDpi) + "=144"};
        run = runToEnd(Platform::fromWide(self), {"--gtest_filter=Win32DpiTest.*"}, tmp.path(), options,
                       std::chrono::seconds(60));
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The exit code alone is not enough: a filter that matches no test can also end with 0. The
    // output has to show that one test really ran and passed.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace Zorv::Testing::Win32
