#pragma once
// What the main window does alike on every backend, written once: its
// caption and size, where its controls sit and how they follow a resize,
// the start state, Connect, the not-connected box, the Tab order, Enter
// and Space on a button or an edit, the digits-only port, the labels above
// their edits, and a session against the simulator. Each backend runs
// these suites through a small driver of its own (in-memory in
// MemoryWindowTest.cpp, Qt in QtWindowTest.cpp, Win32 in
// win32/Win32Driver.h); what only one toolkit does (its pixels, messages,
// fonts) stays in that backend's tests. The places are held against the
// shared layout (Form1Layout.h), whose drawn places are pinned once, in
// Form1LayoutTest.
//
// The backends that draw (Qt and Win32) also answer WindowForEveryone:
// what a screen reader is told of each control, and the focus mark.
//
// Each suite runs once per language (InLanguage below): every text of the
// window's own as that language's table (expectedTexts) has it, English
// byte for byte as described.
//
// A driver shows TForm1 on its backend for as long as it lives:
//   Driver(Wrapper* wrapper, Env& env, App::Language language);
//   App::TForm1& form();
//   std::string caption();                 // the window's title
//   Ui::Size clientSize();
//   void resize(Ui::Size client);          // asks for this client area
//   void focus(const std::string& name);   // the control by its name
//   std::string focused();                 // the focused control's name
//   void press(Key key);                   // as typed, to the focused control
//   void type(const std::string& text);    // UTF-8, each character typed
//   void setText(const std::string& name, const std::string& text);
//   void click(const std::string& name);
//   bool busy();                           // the busy cursor shows
//   std::string text(const std::string& name);  // what a control shows, a button its caption
//   std::string hint(const std::string& name);  // its tool tip
//   std::string statusText(int part);           // a part of the status bar
//   std::vector<int> statusPartEdges();         // each part's right edge
//   Ui::Bounds place(const std::string& name);  // in its parent's client area
//   // Runs `action`, answering each message box with OK; `whileUp` runs
//   // while a box is up, before it is answered.
//   std::vector<Box> answeringBoxes(const std::function<void()>& action,
//                                   const std::function<void()>& whileUp = {});
// and one that draws, besides:
//   void useLook(Look look);                      // the style or the system's colours
//   Accessible accessible(const std::string& name);  // a control, as a screen reader reads it
//   std::vector<Accessible> statusParts();         // the status bar's parts, likewise
//   Image pixels(const std::string& name);         // what a control shows, its edge included

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/SimProcess.h"
#include "Form1Layout.h"
#include "UiPrinters.h"
#include "WindowJournalSession.h"
#include "app/Unit1.h"
#include "app/i18n/Language.h"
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

// The program's own style ("Onyx Blue"), or the system's colours.
enum class Look { style, systemColours };

inline const char* lookName(Look look) { return look == Look::style ? "style" : "system colours"; }

// The roles a screen reader is told, as both toolkits' roles map to them.
enum class Role { text, pushButton, grouping, statusBar, staticText, other };

struct Accessible {
    std::string name;
    Role role = Role::other;
    bool operator==(const Accessible&) const = default;
};

inline void PrintTo(const Accessible& a, std::ostream* os) {
    static const char* const kRoles[] = {"text", "push button", "grouping", "status bar", "static text", "other"};
    *os << "{\"" << a.name << "\", " << kRoles[static_cast<int>(a.role)] << "}";
}

// What a control shows, row by row, as 0xRRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// How far the focus marks `after` over `before`: the most neighbours, in
// one row, that are each other's inverse, beyond those `before` had
// there. A dotted mark that inverts every other pixel of a run of one
// colour makes a whole row of them, whatever the colour; a change of
// colour alone makes none, a caret two at most.
inline int markedRow(const Image& before, const Image& after) {
    if (before.width != after.width || before.height != after.height) return 0;
    auto inversePairs = [](const Image& image, int y) {
        int pairs = 0;
        for (int x = 0; x + 1 < image.width; ++x) {
            if ((image.at(x, y) ^ image.at(x + 1, y)) == 0xffffff) ++pairs;
        }
        return pairs;
    };
    int most = 0;
    for (int y = 0; y < after.height; ++y) most = std::max(most, inversePairs(after, y) - inversePairs(before, y));
    return most;
}

// The window's own texts as a language shows them, written out here so
// that the suites hold the catalogue to them.
struct ExpectedTexts {
    // Buttons.
    std::string connect, disconnect, getError, fixError, date;
    // Labels.
    std::string ipAddress, port, errorCode;
    // Status bar: its first part, and the second when (not) connected.
    std::string version, connected, disconnected;
    // The log's own lines.
    std::string opening, opened, closing, closed;
    // What a screen reader calls the memo, the panel and the status bar.
    std::string log, panel, statusBar;
};

inline const ExpectedTexts& expectedTexts(App::Language language) {
    static const ExpectedTexts english{
        "Connect",    "Disconnect",     "Get Error",        "Fix Error",          "Date",
        "Ip address", "Port",           "Error code",       "Ver. 1.0",           "PPEKK Connected",
        "PPEKK Disconnected",           "Opening...",       "Opened",             "Closing...",
        "Closed",     "Log",            "Connection and commands",                "Status"};
    static const ExpectedTexts slovak{
        "Pripojiť",   "Odpojiť",        "Vyčítať chybu",    "Opraviť doklad",     "Teraz",
        "IP adresa",  "Port",           "Kód chyby",        "Verzia 1.0",         "PPEKK pripojené",
        "PPEKK odpojené",               "Pripája sa...",    "Pripojené",          "Odpája sa...",
        "Odpojené",   "Záznam",         "Pripojenie a príkazy",                   "Stav"};
    return language == App::Language::sk ? slovak : english;
}

// `Driver` showing the window in `L`, for the typed suites.
template <typename Driver, App::Language L>
class InLanguage : public Driver {
public:
    static constexpr App::Language kLanguage = L;
    InLanguage(Wrapper* wrapper, Env& env) : Driver(wrapper, env, L) {}
};

// Names each instantiation of a suite after its driver's language.
struct ByLanguage {
    template <typename Driver>
    static std::string GetName(int) {
        return App::languageCode(Driver::kLanguage);
    }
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
    static const ExpectedTexts& texts() { return expectedTexts(Driver::kLanguage); }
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

// One window for all of it: each window is a program started under wine.
TYPED_TEST_P(WindowBehaviour, HasItsCaptionAndItsControlsWhereTheSharedLayoutPutsThemAsItIsResized) {
    auto& d = *this->driver;
    Form1Arrangement shared(this->wrapper.get());
    EXPECT_EQ(d.caption(), App::form1Spec().caption);
    EXPECT_EQ(this->form().form().caption(), App::form1Spec().caption);
    EXPECT_EQ(d.clientSize(), shared.drawnClient());
    const auto places = shared.places();
    ASSERT_EQ(places.size(), 11u);
    for (const auto& [name, at] : places) EXPECT_EQ(d.place(name), at) << name;
    EXPECT_EQ(d.statusPartEdges(), shared.statusPartEdges());

    // The docked ones follow a resize.
    d.resize({600, 400});
    ASSERT_EQ(d.clientSize(), (Ui::Size{600, 400}));
    const auto resized = shared.places({600, 400});
    for (const char* name : {"memo", "Panel1", "StatusBar", "btnFixErr"}) {
        EXPECT_EQ(d.place(name), resized.at(name)) << name;
    }
    // It never shrinks below the drawn client area.
    d.resize({100, 100});
    EXPECT_EQ(d.clientSize(), shared.drawnClient());
}

TYPED_TEST_P(WindowBehaviour, StartsClosedWithOnlyConnectEnabledAndAConnectSwapsTheButtonsAndTheStatus) {
    auto& d = *this->driver;
    const ExpectedTexts& t = this->texts();
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(t.closed));
    EXPECT_EQ(d.statusText(1), t.disconnected);
    EXPECT_TRUE(this->form().btnOpen->isEnabled());
    EXPECT_FALSE(this->form().btnDisconnect->isEnabled());

    d.click("btnOpen");
    EXPECT_FALSE(this->form().btnOpen->isEnabled());
    EXPECT_TRUE(this->form().btnDisconnect->isEnabled());
    EXPECT_EQ(d.statusText(1), t.connected);
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(t.closed, t.opening, t.opened));
    EXPECT_THAT(this->fm.argsOf("openFM"), ::testing::ElementsAre("127.0.0.1:30000"));

    d.click("btnDisconnect");
    EXPECT_EQ(d.statusText(1), t.disconnected);
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(t.closed, t.opening, t.opened, t.closing, t.closed));
}

// Every caption, label, status text and log line of the window's own in
// its language; its caption and the code field's hint are the same in
// every language.
TYPED_TEST_P(WindowBehaviour, ShowsEveryTextOfItsOwnInItsLanguage) {
    auto& d = *this->driver;
    const ExpectedTexts& t = this->texts();
    const std::pair<const char*, std::string> shown[] = {
        {"btnOpen", t.connect},           {"btnDisconnect", t.disconnect},   {"btnGetErr", t.getError},
        {"btnFixErr", t.fixError},        {"btnFillDate", t.date},           {"edIpAddressLabel", t.ipAddress},
        {"edPortLabel", t.port},          {"edCodeLabel", t.errorCode},
    };
    for (const auto& [name, text] : shown) EXPECT_EQ(d.text(name), text) << name;
    EXPECT_EQ(d.statusText(0), t.version);
    EXPECT_EQ(d.statusText(1), t.disconnected);
    EXPECT_EQ(d.statusText(2), "\u00a9 2021 Zorv    ");
    EXPECT_EQ(d.caption(), " Korekta Bloku ZORV ");
    EXPECT_EQ(d.hint("edCode"), "V prípade potreby zadania dátumu zadajte v tvare DDMMYYYYhhmmss");
    EXPECT_THAT(d.text("memo"), ::testing::HasSubstr(t.closed));
}

TYPED_TEST_P(WindowBehaviour, ConnectThatFailsLogsAndShowsTheSlovakMessage) {
    auto& d = *this->driver;
    this->fm.setDefault("openFM", 7);
    const std::vector<Box> boxes = d.answeringBoxes([&] { d.click("btnOpen"); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Nepodarilo sa pripojiť na PPEKK");
    EXPECT_THAT(boxes[0].buttons, ::testing::ElementsAre("OK"));
    // The error's text as described, in every language.
    const ExpectedTexts& t = this->texts();
    EXPECT_THAT(this->form().memo->lines(),
                ::testing::ElementsAre(t.closed, t.opening,
                                       "FMInterfaceDLL invalid response code: 7 on request: openFM(127.0.0.1:30000)",
                                       t.closed));
    EXPECT_TRUE(this->form().btnOpen->isEnabled());
    EXPECT_EQ(d.statusText(1), t.disconnected);
    EXPECT_FALSE(d.busy());
}

// Get Error and Fix Error test the wrapper, not the buttons.
TYPED_TEST_P(WindowBehaviour, GetErrorAndFixErrorWhileNotConnectedShowOnlyTheBox) {
    auto& d = *this->driver;
    for (const char* command : {"btnGetErr", "btnFixErr"}) {
        SCOPED_TRACE(command);
        d.setText("edCode", "kept");
        const std::vector<Box> boxes = d.answeringBoxes([&] { d.click(command); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "PPEKK nie je pripojene");
        EXPECT_THAT(boxes[0].buttons, ::testing::ElementsAre("OK"));
        EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(this->texts().closed));
        EXPECT_EQ(d.text("edCode"), "kept");
        EXPECT_TRUE(this->fm.calls.empty());
    }
}

TYPED_TEST_P(WindowBehaviour, ConnectByEnterMovesTheFocusOffTheButtonItDisables) {
    auto& d = *this->driver;
    d.focus("btnOpen");
    d.press(Key::enter);
    ASSERT_TRUE(this->wrapper->isConnected());
    EXPECT_FALSE(this->form().btnOpen->isEnabled());
    EXPECT_EQ(d.focused(), "edCode");
    const ExpectedTexts& t = this->texts();
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(t.closed, t.opening, t.opened));
}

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
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(this->texts().closed));

    d.focus("memo");
    d.press(Key::shiftTab);
    EXPECT_EQ(d.focused(), "btnFillDate");
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(this->texts().closed));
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
    EXPECT_THAT(this->form().memo->lines(), ::testing::ElementsAre(this->texts().closed));
    EXPECT_TRUE(this->fm.calls.empty());
}

TYPED_TEST_P(WindowBehaviour, PortTakesTypedDigitsOnlyAndTheAddressAnyText) {
    auto& d = *this->driver;
    this->form().edPort->setText("");
    d.focus("edPort");
    d.type("3a0-0 0.1");
    EXPECT_EQ(this->form().edPort->text(), "30001");
    EXPECT_EQ(d.text("edPort"), "30001");

    this->form().edIpAddress->setText("");
    d.focus("edIpAddress");
    d.type("host-1.local");
    EXPECT_EQ(this->form().edIpAddress->text(), "host-1.local");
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
    EXPECT_EQ(d.text("edIpAddressLabel"), this->texts().ipAddress);
    EXPECT_EQ(d.text("edPortLabel"), this->texts().port);
    EXPECT_EQ(d.text("edCodeLabel"), this->texts().errorCode);
    EXPECT_EQ(d.hint("edCode"), "V prípade potreby zadania dátumu zadajte v tvare DDMMYYYYhhmmss");
}

REGISTER_TYPED_TEST_SUITE_P(WindowBehaviour, HasItsCaptionAndItsControlsWhereTheSharedLayoutPutsThemAsItIsResized,
                            StartsClosedWithOnlyConnectEnabledAndAConnectSwapsTheButtonsAndTheStatus,
                            ShowsEveryTextOfItsOwnInItsLanguage, ConnectThatFailsLogsAndShowsTheSlovakMessage,
                            GetErrorAndFixErrorWhileNotConnectedShowOnlyTheBox,
                            ConnectByEnterMovesTheFocusOffTheButtonItDisables,
                            TabVisitsTheEnabledControlsInTheirOrderFromTheMemoAndWraps,
                            TabAndShiftTabLeaveTheMemoAndTypeNothing, EnterKeypadEnterAndSpaceClickTheFocusedButton,
                            EnterInAnEditClicksNothing, PortTakesTypedDigitsOnlyAndTheAddressAnyText,
                            LabelsSitAboveTheirEditsAndTheCodeHasItsHint);

// What a screen reader is told, and the focus mark, on a backend that
// draws. In the program's style and in the system's colours alike.
template <typename Driver>
class WindowForEveryone : public WindowBehaviour<Driver> {
protected:
    // The focus on `name`, after it was elsewhere: what it showed without
    // and with the focus.
    std::pair<Image, Image> focusing(const std::string& name) {
        auto& d = *this->driver;
        d.focus(name == "btnFillDate" ? "btnGetErr" : "btnFillDate");
        const Image before = d.pixels(name);
        d.focus(name);
        return {before, d.pixels(name)};
    }
};

TYPED_TEST_SUITE_P(WindowForEveryone);

TYPED_TEST_P(WindowForEveryone, EveryControlHasTheNameAndRoleOfItsKind) {
    auto& d = *this->driver;
    const ExpectedTexts& t = this->texts();
    // Named by their captions, and the edits by their labels.
    const std::pair<const char*, std::string> buttons[] = {{"btnFixErr", t.fixError},   {"btnGetErr", t.getError},
                                                           {"btnOpen", t.connect},       {"btnDisconnect", t.disconnect},
                                                           {"btnFillDate", t.date}};
    const std::pair<const char*, std::string> edits[] = {
        {"edCode", t.errorCode}, {"edIpAddress", t.ipAddress}, {"edPort", t.port}};
    std::vector<std::pair<std::string, Accessible>> expected;
    for (const auto& [name, caption] : buttons) expected.push_back({name, {caption, Role::pushButton}});
    for (const auto& [name, label] : edits) {
        expected.push_back({name, {label, Role::text}});
        expected.push_back({std::string(name) + "Label", {label, Role::staticText}});
    }
    // And those that show no caption, by names of their own.
    expected.push_back({"memo", {t.log, Role::text}});
    expected.push_back({"Panel1", {t.panel, Role::grouping}});
    expected.push_back({"StatusBar", {t.statusBar, Role::statusBar}});
    for (Look look : {Look::style, Look::systemColours}) {
        SCOPED_TRACE(lookName(look));
        d.useLook(look);
        for (const auto& [name, accessible] : expected) EXPECT_EQ(d.accessible(name), accessible) << name;
        const std::vector<Accessible> parts = {
            {t.version, Role::staticText}, {t.disconnected, Role::staticText}, {"\u00a9 2021 Zorv    ", Role::staticText}};
        EXPECT_EQ(d.statusParts(), parts);
    }
}

TYPED_TEST_P(WindowForEveryone, TheFocusedControlIsMarkedByInvertingWhatLiesUnderItInEveryLook) {
    auto& d = *this->driver;
    for (Look look : {Look::style, Look::systemColours}) {
        SCOPED_TRACE(lookName(look));
        d.useLook(look);
        for (const char* name : {"btnOpen", "btnFillDate", "edIpAddress", "memo"}) {
            SCOPED_TRACE(name);
            const auto [before, after] = this->focusing(name);
            ASSERT_EQ(d.focused(), name);
            // Nearly the whole width: a mark across the control.
            EXPECT_GE(markedRow(before, after), (after.width - 8) / 2);
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(WindowForEveryone, EveryControlHasTheNameAndRoleOfItsKind,
                            TheFocusedControlIsMarkedByInvertingWhatLiesUnderItInEveryLook);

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
        const ExpectedTexts& t = expectedTexts(TypeParam::kLanguage);
        d.focus("edPort");
        d.setText("edPort", "");
        d.type(std::to_string(sim.port()));
        d.click("btnOpen");
        EXPECT_THAT(form.memo->lines(), ::testing::ElementsAre(t.closed, t.opening, t.opened));
        EXPECT_EQ(form.StatusBar->panelText(1), t.connected);
        EXPECT_EQ(d.statusText(1), t.connected);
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
                        t.closed, t.opening, t.opened,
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

// The simulator carries the correction out and breaks the connection
// before its reply: the correction sent again finds nothing to correct,
// and B51 shows that the first one had arrived, so the window shows a
// success. A correction asked once more, over an unbroken connection, is
// the refusal it says.
TYPED_TEST_P(WindowSession, FixErrorWhoseReplyWasLostIsASuccessAgainstTheSimulator) {
    StandinTest::TempFolder simFolder;
    StandinTest::SimProcess::Options options;
    options.script = "korektaBloku apply-drop\n";
    StandinTest::SimProcess sim(simFolder, options);
    ASSERT_TRUE(sim.isRunning());
    TempDir tmp;
    Config config(tmp.path());
    config.load();
    auto library = FmLibrary::load(std::getenv("ZORV_BIN_DIR"));
    Wrapper wrapper(&config, library->api());
    {
        TypeParam d(&wrapper, Env::system());
        App::TForm1& form = d.form();
        const ExpectedTexts& t = expectedTexts(TypeParam::kLanguage);
        d.setText("edPort", std::to_string(sim.port()));
        d.click("btnOpen");
        d.click("btnGetErr");
        EXPECT_EQ(d.text("edCode"), "1;0;0;0");

        EXPECT_TRUE(d.answeringBoxes([&] { d.click("btnFixErr"); }).empty());
        EXPECT_THAT(form.memo->lines(), ::testing::ElementsAre(t.closed, t.opening, t.opened));
        EXPECT_EQ(form.StatusBar->panelText(1), t.connected);
        EXPECT_EQ(StandinTest::countRequests(sim.journal(), "korektaBloku"), 2u);
        d.click("btnGetErr");
        EXPECT_EQ(d.text("edCode"), "0;46;0;0");

        const std::vector<Box> boxes = d.answeringBoxes([&] { d.click("btnFixErr"); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Nepodarilo sa opraviť doklad");
        EXPECT_EQ(form.memo->lines().back(),
                  "Translates to code: 46 - PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad");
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
                            FixErrorWhoseReplyWasLostIsASuccessAgainstTheSimulator,
                            JournalTellsTheSessionInOrderOnceEach);

}  // namespace Zorv::Testing
