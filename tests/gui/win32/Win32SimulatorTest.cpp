// TForm1 on the Win32 window against ppekk-sim through the stand-in
// interface library, worked as the operator would: typing into the fields
// and clicking the buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "SimProcess.h"
#include "Win32TestSupport.h"
#include "WindowJournalSession.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "support/TempDir.h"
#include "ui/win32/Win32Application.h"
#include "platform/windows/WideText.h"
#include "wrapper/Wrapper.h"

namespace Zorv::Testing::Win32 {
namespace {

using ::testing::ElementsAre;
using Ui::Win32::Win32Application;

TEST(Win32SimulatorTest, ConnectGetErrorFixErrorAndDateAgainstTheSimulator) {
    StandinTest::TempFolder simFolder;
    StandinTest::SimProcess sim(simFolder, StandinTest::SimProcess::Options{});
    ASSERT_TRUE(sim.isRunning());
    TempDir tmp;
    Config config(tmp.path());
    config.load();
    auto library = FmLibrary::load(std::getenv("ZORV_BIN_DIR"));
    Wrapper wrapper(&config, library->api());
    Win32Application app;
    App::TForm1 form(app, &wrapper);
    app.show(form.form());
    auto handle = [&](const char* name) { return Win32Application::handleOf(form.form(), name); };
    auto click = [&](const char* name) { SendMessageW(handle(name), BM_CLICK, 0, 0); };
    auto replaceText = [&](const char* name, const std::wstring& text) {
        SetFocus(handle(name));
        SendMessageW(handle(name), EM_SETSEL, 0, -1);
        pressKey(app, VK_DELETE);
        typeText(app, text);
    };

    replaceText("edPort", std::to_wstring(sim.port()));
    click("btnOpen");
    EXPECT_THAT(form.memo->lines(), ElementsAre("Closed", "Opening...", "Opened"));
    wchar_t status[64] = {};
    SendMessageW(handle("StatusBar"), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(std::wstring(status), L"\tPPEKK Connected");
    EXPECT_EQ(config.host, sim.host());

    click("btnGetErr");
    EXPECT_EQ(textOf(handle("edCode")), L"1;0;0;0");

    replaceText("edCode", L"nonsense");
    {
        BoxAnswerer boxes("OK");
        click("btnFixErr");
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].text, "Nepodarilo sa opraviť doklad");
        EXPECT_THAT(boxes.seen()[0].buttons, ElementsAre("OK"));
    }
    EXPECT_THAT(form.memo->lines(),
                ElementsAre("Closed", "Opening...", "Opened",
                            "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense)",
                            "Translates to code: 48 - parameter k oprave zápisu je nesprávny"));
    const std::wstring shown = textOf(handle("memo"));
    EXPECT_NE(shown.find(L"parameter k oprave zápisu je nesprávny"), std::wstring::npos);

    click("btnFillDate");
    const std::wstring date = textOf(handle("edCode"));
    EXPECT_EQ(date.size(), 14u);
    EXPECT_EQ(date.find_first_not_of(L"0123456789"), std::wstring::npos) << Platform::fromWide(date);

    // A date is a text the correction takes.
    BoxAnswerer none("OK", std::chrono::milliseconds(500));
    click("btnFixErr");
    EXPECT_TRUE(none.seen().empty());
    EXPECT_EQ(form.memo->lines().size(), 5u);
    wrapper.close();
}

// The same window with the journal, as the program sets it up, through a
// start-rule chain, Get Error and a Fix Error answered 253. The journal
// holds the failure before its box comes up.
TEST(Win32SimulatorTest, JournalTellsTheSessionInOrderOnceEach) {
    JournalSession session;
    Win32Application app;
    App::TForm1 form(app, &session.wrapper);
    form.journal = &session.journal;
    app.show(form.form());
    auto handle = [&](const char* name) { return Win32Application::handleOf(form.form(), name); };
    auto click = [&](const char* name) { SendMessageW(handle(name), BM_CLICK, 0, 0); };

    SetWindowTextW(handle("edPort"), std::to_wstring(session.port).c_str());
    click("btnOpen");
    ASSERT_NE(session.sim, nullptr);
    click("btnGetErr");
    SetWindowTextW(handle("edCode"), L"nonsense");
    std::vector<std::string> whileTheBoxWasUp;
    {
        BoxAnswerer boxes("OK");
        boxes.whileUp = [&](HWND) { whileTheBoxWasUp = session.texts(); };
        click("btnFixErr");
        ASSERT_EQ(boxes.seen().size(), 1u);
    }

    EXPECT_EQ(session.texts(), windowSessionJournal());
    EXPECT_EQ(whileTheBoxWasUp, windowSessionJournal());
}

}  // namespace
}  // namespace Zorv::Testing::Win32
