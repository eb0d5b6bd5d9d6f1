#pragma once
// What the main window does alike on every backend, written once: the Tab
// order, Enter and Space on a button or an edit, the digits-only port, the
// labels above their edits, and a session against the simulator. Each
// backend runs these suites through a small driver of its own (Qt in
// QtWindowTest.cpp, Win32 in win32/Win32Driver.h); what only one backend
// does stays in that backend's tests.
//
// A driver shows TForm1 on its backend for as long as it lives:
//   Driver(Wrapper* wrapper, Env& env);
//   App::TForm1& form();
//   void focus(const std::string& name);   // the control by its name
//   std::string focused();                 // the focused control's name
//   void press(Key key);                   // as typed, to the focused control
//   void type(const std::string& text);    // UTF-8, each character typed
//   void setText(const std::string& name, const std::string& text);
//   void click(const std::string& name);
//   std::string text(const std::string& name);  // what a control shows
//   std::string hint(const std::string& name);  // its tool tip
//   std::string statusText(int part);           // a part of the status bar
//   Ui::Bounds place(const std::string& name);  // in its parent's client area
//   // Runs `action`, answering each message box with OK; `whileUp` runs
//   // while a box is up, before it is answered.
//   std::vector<Box> answeringBoxes(const std::function<void()>& action,
//                                   const std::function<void()>& whileUp = {});

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "WindowJournalSession.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "support/WrapperFixture.h"
#include "util/LocalDate.h"

namespace Zorv::Testing {

enum class Key { tab, shiftTab, enter, keypadEnter, space };

inline const char* keyName(Key key) {
    switch (key) {
        case Key::tab: return "Tab";
        case Key::shiftTab: return "Shift+Tab";
        case Key::enter: return "Enter";
        case Key::keypadEnter: return "KeypadEnter";
        case Key::space: return "Space";
    }
    return "?";
}

// A message box as the operator saw it.
struct Box {
    std::string text;
    std::vector<std::string> buttons;  // captions
};

// The window on the fake library table; the clock reads the time of day.
template <typename Driver>
class WindowBehaviour : public WrapperFixture {
protected:
    WindowBehaviour() {
        env.setNow(std::chrono::system_clock::now());
        driver = std::make_unique<Driver>(wrapper.get(), env);
    }
    ~WindowBehaviour() override { driver.reset(); }

    App::TForm1& form() { return driver->form(); }
    std::vector<std::string> tabbing(int presses) {
        std::vector<std::string> visited;
        for (int i = 0; i < presses; ++i) {
            driver->press(Key::tab);
            visited.push_back(driver->focused());
        }
        return visited;
    }

    std::unique_ptr<Driver> driver;
};

TYPED_TEST_SUITE_P(WindowBehaviour);

TYPED_TEST_P(WindowBehaviour, TabVisitsTheEnabledControlsInTheirOrderFromTheMemoAndWraps) {
    auto& d = *this->driver;
    EXPECT_EQ(d.focused(), "memo");
    // Disconnect is disabled while not connected, so Tab passes it by.
    d.focus("memo");
    EXPECT_THAT(this->tabbing(8), ::testing::ElementsAre("btnFixErr", "btnGetErr", "btnOpen", "edCode", "edIpAddress",
                                                         "edPort", "btnFillDate", "memo"));
    this->form().btnDisconnect->setEnabled(true);
    d.focus("memo");
    EXPECT_THAT(this->tabbing(9), ::testing::ElementsAre("btnFixErr", "btnGetErr", "btnOpen", "edCode", "edIpAddress",
                                                         "edPort", "btnDisconnect", "btnFillDate", "memo"));
}

TYPED_TEST_P(WindowBehaviour, TabAndShiftTabLeaveTheMemoAndTypeNothing) {
    auto& d = *this->driver;
    d.focus("memo");
    d.press(Key::tab);
    EXPECT_EQ(d.focused(), "btnFixErr");
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre("Closed"));

    d.focus("memo");
    d.press(Key::shiftTab);
    EXPECT_EQ(d.focused(), "btnFillDate");
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre("Closed"));
    EXPECT_EQ(d.text("memo").find('\t'), std::string::npos);
}

TYPED_TEST_P(WindowBehaviour, EnterKeypadEnterAndSpaceClickTheFocusedButton) {
    auto& d = *this->driver;
    for (Key key : {Key::enter, Key::keypadEnter, Key::space}) {
        SCOPED_TRACE(keyName(key));
        this->form().edCode->setText("x");
        d.focus("btnFillDate");
        d.press(key);
        EXPECT_EQ(this->form().edCode->text(), localDateText(this->env.now()));
        EXPECT_EQ(this->form().edCode->text().size(), 14u);
        EXPECT_EQ(d.focused(), "btnFillDate");

        d.focus("btnGetErr");
        const std::vector<Box> boxes = d.answeringBoxes([&] { d.press(key); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "PPEKK nie je pripojene");
        EXPECT_THAT(boxes[0].buttons, ::testing::ElementsAre("OK"));
        EXPECT_TRUE(this->fm.calls.empty());
    }
}

TYPED_TEST_P(WindowBehaviour, EnterInAnEditClicksNothing) {
    auto& d = *this->driver;
    this->form().edCode->setText("x");
    d.focus("edCode");
    d.press(Key::enter);
    EXPECT_EQ(this->form().edCode->text(), "x");
    EXPECT_EQ(d.focused(), "edCode");
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre("Closed"));
    EXPECT_TRUE(this->fm.calls.empty());
}

TYPED_TEST_P(WindowBehaviour, PortTakesTypedDigitsOnly) {
    auto& d = *this->driver;
    this->form().edPort->setText("");
    d.focus("edPort");
    d.type("3a0-0 0.1");
    EXPECT_EQ(this->form().edPort->text(), "30001");
    EXPECT_EQ(d.text("edPort"), "30001");
}

TYPED_TEST_P(WindowBehaviour, LabelsSitAboveTheirEditsAndTheCodeHasItsHint) {
    auto& d = *this->driver;
    for (const char* name : {"edCode", "edIpAddress", "edPort"}) {
        SCOPED_TRACE(name);
        const Ui::Bounds label = d.place(std::string(name) + "Label");
        const Ui::Bounds edit = d.place(name);
        EXPECT_EQ(label.left, edit.left);
        EXPECT_EQ(label.top + label.height + 3, edit.top);
        EXPECT_GT(label.width, 0);
    }
    EXPECT_EQ(d.text("edIpAddressLabel"), "Ip address");
    EXPECT_EQ(d.text("edPortLabel"), "Port");
    EXPECT_EQ(d.text("edCodeLabel"), "Error code");
    EXPECT_EQ(d.hint("edCode"), "V prípade potreby zadania dátumu zadajte v tvare DDMMYYYYhhmmss");
}

REGISTER_TYPED_TEST_SUITE_P(WindowBehaviour, TabVisitsTheEnabledControlsInTheirOrderFromTheMemoAndWraps,
                            TabAndShiftTabLeaveTheMemoAndTypeNothing, EnterKeypadEnterAndSpaceClickTheFocusedButton,
                            EnterInAnEditClicksNothing, PortTakesTypedDigitsOnly,
                            LabelsSitAboveTheirEditsAndTheCodeHasItsHint);

// The window on the stand-in library against a running simulator, worked
// as the operator would: typing into the fields and clicking the buttons.
template <typename Driver>
class WindowSession : public ::testing::Test {};

TYPED_TEST_SUITE_P(WindowSession);

TYPED_TEST_P(WindowSession, ConnectGetErrorFixErrorAndDateAgainstTheSimulator) {
    StandinTest::TempFolder simFolder;
    StandinTest::SimProcess sim(simFolder, StandinTest::SimProcess::Options{});
    ASSERT_TRUE(sim.isRunning());
    TempDir tmp;
    Config config(tmp.path());
    config.load();
    auto library = FmLibrary::load(std::getenv("ZORV_BIN_DIR"));
    Wrapper wrapper(&config, library->api());
    {
        TypeParam d(&wrapper, Env::system());
        App::TForm1& form = d.form();
        d.focus("edPort");
        d.setText("edPort", "");
        d.type(std::to_string(sim.port()));
        d.click("btnOpen");
        EXPECT_THAT(form.memo->lines(), ::testing::ElementsAre("Closed", "Opening...", "Opened"));
        EXPECT_EQ(form.StatusBar->panelText(1), "PPEKK Connected");
        EXPECT_EQ(d.statusText(1), "PPEKK Connected");
        EXPECT_EQ(config.host, sim.host());

        d.click("btnGetErr");
        EXPECT_EQ(d.text("edCode"), "1;0;0;0");

        d.setText("edCode", "nonsense");
        const std::vector<Box> boxes = d.answeringBoxes([&] { d.click("btnFixErr"); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Nepodarilo sa opraviť doklad");
        EXPECT_THAT(boxes[0].buttons, ::testing::ElementsAre("OK"));
        EXPECT_THAT(form.memo->lines(),
                    ::testing::ElementsAre(
                        "Closed", "Opening...", "Opened",
                        "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense)",
                        "Translates to code: 48 - parameter k oprave zápisu je nesprávny"));
        EXPECT_NE(d.text("memo").find("parameter k oprave zápisu je nesprávny"), std::string::npos);

        d.click("btnFillDate");
        const std::string date = d.text("edCode");
        EXPECT_EQ(date.size(), 14u);
        EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;

        // A date is a text the correction takes.
        EXPECT_TRUE(d.answeringBoxes([&] { d.click("btnFixErr"); }).empty());
        EXPECT_EQ(form.memo->lines().size(), 5u);
    }
    wrapper.close();
}

// With the journal, as the program sets it up, through a start-rule chain,
// Get Error and a Fix Error answered 253. The journal holds the failure
// before its box comes up.
TYPED_TEST_P(WindowSession, JournalTellsTheSessionInOrderOnceEach) {
    JournalSession session;
    TypeParam d(&session.wrapper, session.env);
    d.form().journal = &session.journal;

    d.setText("edPort", std::to_string(session.port));
    d.click("btnOpen");
    ASSERT_NE(session.sim, nullptr);
    d.click("btnGetErr");
    d.setText("edCode", "nonsense");
    std::vector<std::string> whileTheBoxWasUp;
    const std::vector<Box> boxes =
        d.answeringBoxes([&] { d.click("btnFixErr"); }, [&] { whileTheBoxWasUp = session.texts(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Nepodarilo sa opraviť doklad");

    EXPECT_EQ(session.texts(), windowSessionJournal());
    EXPECT_EQ(whileTheBoxWasUp, windowSessionJournal());
}

REGISTER_TYPED_TEST_SUITE_P(WindowSession, ConnectGetErrorFixErrorAndDateAgainstTheSimulator,
                            JournalTellsTheSessionInOrderOnceEach);

}  // namespace Zorv::Testing
