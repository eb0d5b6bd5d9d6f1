// The main window's behaviour on the in-memory backend: start state,
// Connect, Disconnect, Get Error, Fix Error and Date, with a wrapper over
// the fake library table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "Form1Fixture.h"
#include "errors/Errors.h"
#include "platform/TextCodec.h"
#include "ui/Text.h"

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::IsEmpty;

// The window's messages as the operator reads them.
const std::string kConnectFailedText = "Nepodarilo sa pripojiť na PPEKK";
const std::string kGetErrorFailedText = "Nepodarilo sa vyčítať Error Code";
const std::string kFixErrorFailedText = "Nepodarilo sa opraviť doklad";
const std::string kNotConnectedText = "PPEKK nie je pripojene";

const std::string kOpenFailed7 =
    "FMInterfaceDLL invalid response code: 7 on request: openFM(127.0.0.1:30000)";

using Form1Test = Form1Fixture;

// Building the form logs "Closed" and sets the buttons without a single library call.
TEST_F(Form1Test, StartsClosedWithOnlyConnectEnabled) {
    EXPECT_THAT(memo(), ElementsAre("Closed"));
    EXPECT_TRUE(button("btnOpen").isEnabled());
    EXPECT_FALSE(button("btnDisconnect").isEnabled());
    EXPECT_EQ(status(), "PPEKK Disconnected");
    EXPECT_EQ(form->StatusBar->panelText(0), "Ver. 1.0");
    EXPECT_EQ(form->wrapper, wrapper.get());
    EXPECT_THAT(app.messages, IsEmpty());
    EXPECT_THAT(fm.calls, IsEmpty());
}

TEST_F(Form1Test, ConnectThatSucceedsLogsOpened) {
    button("btnOpen").click();

    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", "Opened"));
    EXPECT_EQ(status(), "PPEKK Connected");
    EXPECT_FALSE(button("btnOpen").isEnabled());
    EXPECT_TRUE(button("btnDisconnect").isEnabled());
    EXPECT_THAT(fm.argsOf("openFM"), ElementsAre("127.0.0.1:30000"));
    EXPECT_THAT(app.messages, IsEmpty());
}

TEST_F(Form1Test, ConnectThatFailsLogsTheErrorAndShowsOneMessage) {
    // setDefault() makes each openFM answer 7, whereas script() supplies answers that are used up
    // one by one before the default returns.
    fm.setDefault("openFM", 7);

    button("btnOpen").click();

    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", kOpenFailed7, "Closed"));
    EXPECT_THAT(app.messages, ElementsAre(kConnectFailedText));
    EXPECT_EQ(status(), "PPEKK Disconnected");
    EXPECT_TRUE(button("btnOpen").isEnabled());
    EXPECT_FALSE(button("btnDisconnect").isEnabled());
    EXPECT_EQ(config.host, "127.0.0.1:30000");
}

TEST_F(Form1Test, ConnectWhileConnectedClosesFirstAndStaysConnected) {
    connectOk();
    form->btnOpenClick();  // the button is disabled; the handler still works

    // connectOk() has emptied the list of calls, so these two belong to the second connect alone:
    // the old connection is closed before the new one is opened.
    EXPECT_THAT(fm.entries(), ElementsAre("closeFM", "openFM"));
    EXPECT_EQ(memo().back(), "Opened");
}

TEST_F(Form1Test, DisconnectLogsClosingAndClosed) {
    connectOk();

    button("btnDisconnect").click();

    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", "Opened", "Closing...", "Closed"));
    EXPECT_THAT(fm.entries(), ElementsAre("closeFM"));
    EXPECT_FALSE(wrapper->isConnected());
    EXPECT_EQ(status(), "PPEKK Disconnected");
    EXPECT_TRUE(button("btnOpen").isEnabled());
    EXPECT_FALSE(button("btnDisconnect").isEnabled());
}

struct AddressCase {
    const char* name;
    const char* ip;
    const char* port;
    std::string host;  // bytes handed to openFM
};

class Form1AddressTest : public Form1Fixture, public ::testing::WithParamInterface<AddressCase> {};

// The two fields are joined with a colon just as they stand: nothing is trimmed, leading zeros
// stay and empty fields are let through, so two empty ones give ":". The joined text reaches
// openFM and config.host in Windows-1250.
TEST_P(Form1AddressTest, ConnectPassesAddressColonPortUnchecked) {
    edit("edIpAddress").setText(GetParam().ip);
    edit("edPort").setText(GetParam().port);

    button("btnOpen").click();

    EXPECT_THAT(fm.argsOf("openFM"), ElementsAre(GetParam().host));
    EXPECT_EQ(config.host, GetParam().host);
}

// In the Slovak row the expected literal is split after \xF2 because a hex escape runs on through
// any hex digits that follow, and the letter "a" would be taken as part of it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Form1AddressTest,
    ::testing::Values(AddressCase{"Defaults", "127.0.0.1", "30000", "127.0.0.1:30000"},
                      AddressCase{"EmptyPort", "127.0.0.1", "", "127.0.0.1:"},
                      AddressCase{"EmptyAddress", "", "30000", ":30000"},
                      AddressCase{"BothEmpty", "", "", ":"},
                      AddressCase{"Untrimmed", " 10.0.0.5 ", "030000", " 10.0.0.5 :030000"},
                      // Converted to Windows-1250, where ľ is 0xBE.
                      AddressCase{"Slovak", "pokladňa-ľ", "1", "poklad\xF2" "a-\xBE:1"}), [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form1Test, AddressWithLineBreaksIsPassedOnAndSavedOnOneLine) {
    edit("edIpAddress").setText("127.0.0.1\n[TCP]\nlocalhost=0");

    button("btnOpen").click();
    config.save();

    EXPECT_THAT(fm.argsOf("openFM"), ElementsAre("127.0.0.1\n[TCP]\nlocalhost=0:30000"));
    // The host is saved up to its first line break. Written out whole, it would put a second [TCP]
    // header and a localhost=0 line into the file, and these would be read as settings.
    EXPECT_NE(tmp.read("zorvcfg.ini").find("[TCP]\nconnTimeout=15000\nhost=127.0.0.1\nlocalhost=1\n"),
              std::string::npos)
        << tmp.read("zorvcfg.ini");
}

TEST_F(Form1Test, DefaultFieldsGiveTheDefaultAddress) {
    EXPECT_EQ(edit("edIpAddress").text(), "127.0.0.1");
    EXPECT_EQ(edit("edPort").text(), "30000");
    EXPECT_EQ(edit("edCode").text(), "");
}

// Get Error and Fix Error test the wrapper, not the buttons.
class Form1NotConnectedTest : public Form1Fixture,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(Form1NotConnectedTest, ShowsOnlyTheMessageAndCallsNothing) {
    edit("edCode").setText("kept");

    button(GetParam()).click();

    EXPECT_THAT(app.messages, ElementsAre(kNotConnectedText));
    EXPECT_THAT(memo(), ElementsAre("Closed"));
    EXPECT_THAT(fm.calls, IsEmpty());
    EXPECT_EQ(edit("edCode").text(), "kept");
    // The refusal comes before the busy cursor is raised, so not even a begin and end pair is
    // counted.
    EXPECT_EQ(app.busyBegins, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, Form1NotConnectedTest,
                         ::testing::Values("btnGetErr", "btnFixErr"),
                         [](const auto& info) { return std::string(info.param); });

// The two texts differ in encoding: variable holds Windows-1250 bytes and field the UTF-8 that the
// window shows, so the bytes E8 9D E1 must arrive as "čťá".
struct B51Case {
    const char* name;
    std::string variable;  // bytes the PPEKK returns
    std::string field;     // what the field shows
};

class Form1GetErrorTest : public Form1Fixture, public ::testing::WithParamInterface<B51Case> {};

TEST_P(Form1GetErrorTest, FillsTheFieldWithTheWholeText) {
    connectOk();
    // The old text makes the Empty row mean something: an empty B51 has to clear the field, not
    // leave it alone.
    edit("edCode").setText("old");
    fm.setVariable("B51", {GetParam().variable});

    button("btnGetErr").click();

    EXPECT_EQ(edit("edCode").text(), GetParam().field);
    EXPECT_THAT(app.messages, IsEmpty());
    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", "Opened"));
    EXPECT_THAT(fm.argsOf("getVariableResultObject"), ElementsAre("1,B51"));
    // The result object created for the read must be destroyed again, on the failing paths below
    // as well.
    EXPECT_EQ(fm.liveObjects(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Form1GetErrorTest,
    ::testing::Values(B51Case{"Record", "E;12;13.03.2021 10:00:00;", "E;12;13.03.2021 10:00:00;"},
                      B51Case{"Empty", "", ""},
                      B51Case{"Slovak", "chyba;1;\xE8\x9D\xE1", "chyba;1;čťá"}), [](const auto& info) { return std::string(info.param.name); });

// A length that runs past the text's zero byte is the library's error: the
// field keeps what it had, as for any failed read.
TEST_F(Form1Test, GetErrorATextShorterThanItsLengthIsAFailure) {
    connectOk();
    edit("edCode").setText("kept");
    // The explicit length of 3 is needed, since a plain literal would end at its zero byte. The
    // library then reports 3 bytes while the text read up to the zero has 1, which is the mismatch
    // named in the memo.
    fm.setVariable("B51", {std::string("a\0b", 3)});

    button("btnGetErr").click();

    EXPECT_EQ(edit("edCode").text(), "kept");
    EXPECT_THAT(app.messages, ElementsAre(kGetErrorFailedText));
    EXPECT_THAT(memo().back(), ::testing::StartsWith("FMInterfaceDLL reported 3 bytes for a text of 1 on request: "));
    EXPECT_EQ(fm.liveObjects(), 0u);
}

TEST_F(Form1Test, GetErrorPpekkFailureLogsItsTextAndKeepsTheField) {
    connectOk();
    edit("edCode").setText("kept");
    // Only the first read fails with 253. The follow-up read that looks for the reason succeeds
    // and finds "E;4;x", whose item 1 is the code 4.
    fm.script("getVariableResultObject", {253});
    fm.setVariable("B51", {"E;4;x"});

    button("btnGetErr").click();

    EXPECT_EQ(edit("edCode").text(), "kept");
    EXPECT_THAT(app.messages, ElementsAre(kGetErrorFailedText));
    std::vector<std::string> lines = memo();
    // Connecting left three lines, and the failure adds two: the library's answer and the
    // translated code.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(lines[3], ::testing::StartsWith(
                              "FMInterfaceDLL invalid response code: 253 on request: "));
    // ppekCodeText() gives Windows-1250 while the memo holds UTF-8, so the expected text is
    // converted before the comparison.
    EXPECT_EQ(lines[4], "Translates to code: 4 - " + Platform::cp1250ToUtf8(ppekCodeText(4)));
    EXPECT_EQ(fm.liveObjects(), 0u);
}

TEST_F(Form1Test, GetErrorReadFailureShowsItsMessage) {
    connectOk();
    fm.setDefault("getVariableResultObject", 7);

    button("btnGetErr").click();

    EXPECT_THAT(app.messages, ElementsAre(kGetErrorFailedText));
    // A 7 adds one line to the three from connecting, with no translated code, where a 253 adds
    // two.
    ASSERT_EQ(memo().size(), 4u);
    EXPECT_THAT(memo().back(),
                ::testing::StartsWith("FMInterfaceDLL invalid response code: 7 on request: "));
}

struct FixCase {
    const char* name;
    std::string field;
    std::string args;  // what korektaBloku received: devNum, code
};

class Form1FixErrorTest : public Form1Fixture, public ::testing::WithParamInterface<FixCase> {};

// The code goes out without trimming or a check for emptiness, so an empty field is sent as "1,",
// with 1 as the device number. Letters change only in encoding: the "á" of "dátum" reaches the
// library as the byte E1. A correction that works adds nothing to the memo.
TEST_P(Form1FixErrorTest, PassesTheFieldUnchangedAndLogsNothing) {
    connectOk();
    edit("edCode").setText(GetParam().field);

    button("btnFixErr").click();

    EXPECT_THAT(fm.argsOf("korektaBloku"), ElementsAre(GetParam().args));
    EXPECT_THAT(app.messages, IsEmpty());
    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", "Opened"));
    EXPECT_EQ(edit("edCode").text(), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Codes, Form1FixErrorTest,
                         ::testing::Values(FixCase{"Date", "05032021140709", "1,05032021140709"},
                                           FixCase{"Empty", "", "1,"},
                                           FixCase{"Untrimmed", " E;12; ", "1, E;12; "},
                                           FixCase{"Slovak", "dátum", "1,d\xE1tum"}), [](const auto& info) { return std::string(info.param.name); });

// An empty field is no reason to hold the call back: the library receives it, and its refusal is
// reported like any other.
TEST_F(Form1Test, FixErrorWithEmptyFieldThatFailsShowsItsMessage) {
    connectOk();
    fm.setDefault("korektaBloku", 7);

    button("btnFixErr").click();

    EXPECT_THAT(fm.argsOf("korektaBloku"), ElementsAre("1,"));
    EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText));
    EXPECT_EQ(memo().back(), "FMInterfaceDLL invalid response code: 7 on request: korektaBloku(1,)");
}

TEST_F(Form1Test, FixErrorTcpFailureShowsOneMemoLinePerTextLine) {
    connectOk();
    // The failure is the default, not scripted once, because after -10201 the executor reconnects
    // and repeats the call, and a single failure would be made good by the repeat.
    fm.setDefault("korektaBloku", -10201);

    button("btnFixErr").click();

    // The error is one text with a line break in it, and the memo shows it as two lines. The
    // reconnect in between leaves no line of its own.
    EXPECT_THAT(memo(),
                ElementsAre("Closed", "Opening...", "Opened",
                            "KX9100 is unable to communicate with ZORV PPEK",
                            "Error Details(TCP): FMInterfaceDLL invalid response code: -10201 "
                            "on request: korektaBloku(1,)"));
    EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText));
}

TEST_F(Form1Test, FixErrorWhoseReconnectFailedLeavesTheButtonsUntilTheNextConnect) {
    connectOk();
    // The order matters: both answers are set after connectOk(), which needs a working openFM. The
    // correction then fails once with -10201, the executor closes and reopens, and the 7 from
    // openFM ends the attempt before korektaBloku can be repeated.
    fm.script("korektaBloku", {-10201});
    fm.setDefault("openFM", 7);

    button("btnFixErr").click();

    EXPECT_THAT(fm.entries(), ElementsAre("korektaBloku", "closeFM", "openFM"));
    EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText));
    EXPECT_EQ(memo().back(), kOpenFailed7);
    EXPECT_FALSE(wrapper->isConnected());
    // The buttons and the status text still show what the last Connect set, although the wrapper
    // has lost its connection. Get Error asks the wrapper and not the buttons, which is why it
    // answers "not connected" below without a library call.
    EXPECT_TRUE(button("btnDisconnect").isEnabled());
    EXPECT_FALSE(button("btnOpen").isEnabled());
    EXPECT_EQ(status(), "PPEKK Connected");

    fm.calls.clear();
    button("btnGetErr").click();

    EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText, kNotConnectedText));
    EXPECT_THAT(fm.calls, IsEmpty());
}

// A correction whose reply was lost with the connection, and which the
// PPEKK then had nothing left of to correct, is a success: nothing is
// shown. The same refusal with a document still pending is a failure.
TEST_F(Form1Test, FixErrorWhoseReplyWasLostIsASuccessAndAStillPendingOneIsNot) {
    // The two records differ just in their first item. With 0 nothing is pending any more, so the
    // correction counts as done, and with 1 a document still waits, so the refusal with code 46
    // stands.
    const struct {
        const char* record;
        bool corrected;
    } rows[] = {{"0;46;0;0", true}, {"1;46;0;0", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record);
        // Both rows use the same window, so the messages of one row must be gone before the next
        // is checked. The calls are cleared by connectOk().
        app.messages.clear();
        connectOk();
        // The first call loses its connection, and the repeat after the reconnect is refused with
        // 253.
        fm.script("korektaBloku", {-10201, 253});
        fm.setVariable("B51", {row.record});
        edit("edCode").setText("05032021140709");

        button("btnFixErr").click();

        // After the refused repeat B51 is read twice, and each read takes five library calls, from
        // createResultObject to destroyResultObject.
        EXPECT_THAT(fm.entries(), ElementsAre("korektaBloku", "closeFM", "openFM", "korektaBloku", "createResultObject",
                                              "getVariableResultObject", "getResultObjectLength",
                                              "getResultObjectString", "destroyResultObject", "createResultObject",
                                              "getVariableResultObject", "getResultObjectLength",
                                              "getResultObjectString", "destroyResultObject"));
        EXPECT_TRUE(wrapper->isConnected());
        EXPECT_EQ(edit("edCode").text(), "05032021140709");
        if (row.corrected) {
            EXPECT_THAT(app.messages, IsEmpty());
            // The last line is still the one from connecting, so neither the lost reply nor the
            // refusal has reached the memo.
            EXPECT_EQ(memo().back(), "Opened");
        } else {
            EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText));
            EXPECT_EQ(memo().back(), "Translates to code: 46 - PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad");
        }
    }
}

struct DateCase {
    int year, month, day, hour, minute, second;
    const char* text;
};

class Form1DateTest : public Form1Fixture, public ::testing::WithParamInterface<DateCase> {};

// The row is turned into an instant through the machine's own zone, so the expected text holds
// wherever the test runs. The form is DDMMYYYYhhmmss with leading zeros: 5 March 2021, 14:07:09
// becomes 05032021140709.
TEST_P(Form1DateTest, FillsTheLocalDateAndTime) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2021 is stored as 121 and 2.
    local.tm_year = GetParam().year - 1900;
    local.tm_mon = GetParam().month - 1;
    local.tm_mday = GetParam().day;
    local.tm_hour = GetParam().hour;
    local.tm_min = GetParam().minute;
    local.tm_sec = GetParam().second;
    local.tm_isdst = -1;  // whatever the machine's zone says for that day
    env.setNow(std::chrono::system_clock::from_time_t(std::mktime(&local)));
    edit("edCode").setText("old");

    button("btnFillDate").click();

    EXPECT_EQ(edit("edCode").text(), GetParam().text);
    EXPECT_THAT(memo(), ElementsAre("Closed"));
    EXPECT_THAT(app.messages, IsEmpty());
    // Date works without a connection and leaves the library alone.
    EXPECT_THAT(fm.calls, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, Form1DateTest,
                         ::testing::Values(DateCase{2021, 3, 5, 14, 7, 9, "05032021140709"},
                                           DateCase{2030, 1, 1, 0, 0, 1, "01012030000001"},
                                           DateCase{1999, 12, 31, 23, 59, 59, "31121999235959"}),
                         [](const auto& info) { return std::string(info.param.text); });

// The busy cursor covers every library call of a command and is gone
// before any message box comes up, on success and failure alike.
struct BusyCase {
    const char* name;
    const char* button;
    const char* failingEntry;  // nullptr: the command succeeds
};

class Form1BusyTest : public Form1Fixture, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(Form1BusyTest, CursorIsBusyDuringLibraryCallsOnly) {
    // Connect has to start from a closed wrapper, and the other commands need an open one.
    // connectOk() also empties busyAtCall, so the depths checked below come from the command under
    // test.
    if (std::string(GetParam().button) != "btnOpen") connectOk();
    fm.setVariable("B51", {"E;1;"});
    // Set after connecting, so the failure falls on the command itself. A 7 leads to one message
    // box.
    if (GetParam().failingEntry) fm.setDefault(GetParam().failingEntry, 7);

    button(GetParam().button).click();

    // Each() is satisfied by an empty list, so without this check a command that made no library
    // call would pass.
    ASSERT_THAT(busyAtCall, ::testing::Not(IsEmpty()));
    // A depth of 1 at each call means that the cursor is raised and not raised twice over.
    // Afterwards the depth must be back at 0, and it must have been 0 already when a message box
    // came up.
    EXPECT_THAT(busyAtCall, Each(1));
    EXPECT_EQ(app.busyDepth, 0);
    EXPECT_THAT(app.busyDepthAtMessage, Each(0));
    EXPECT_EQ(app.messages.size(), GetParam().failingEntry ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Form1BusyTest,
    ::testing::Values(BusyCase{"Connect", "btnOpen", nullptr}, BusyCase{"ConnectFails", "btnOpen", "openFM"},
                      BusyCase{"Disconnect", "btnDisconnect", nullptr}, BusyCase{"GetError", "btnGetErr", nullptr},
                      BusyCase{"GetErrorFails", "btnGetErr", "getVariableResultObject"},
                      BusyCase{"FixError", "btnFixErr", nullptr}, BusyCase{"FixErrorFails", "btnFixErr", "korektaBloku"}), [](const auto& info) { return std::string(info.param.name); });


// Text the PPEKK's code page cannot hold is refused with its reason, never
// sent with "?" in place of the letter.
TEST_F(Form1Test, TextWithoutAWindows1250FormIsRefusedNotSent) {
    // These bytes are Cyrillic letters in UTF-8, the first being U+043A, which Windows-1250 lacks.
    // The conversion fails before openFM is reached, and config.host keeps its former address.
    edit("edIpAddress").setText("\xD0\xBA\xD0\xB0\xD1\x81\xD0\xB0");
    button("btnOpen").click();
    EXPECT_EQ(fm.count("openFM"), 0u);
    EXPECT_EQ(config.host, "127.0.0.1:30000");
    EXPECT_THAT(app.messages, ElementsAre(kConnectFailedText));
    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...",
                                    "Text for the PPEKK cannot hold U+043A (character 1): only characters of "
                                    "Windows-1250 can be sent",
                                    "Closed"));

    app.messages.clear();
    // A usable address has to go back into the field, or connectOk() would fail on the same
    // letters.
    edit("edIpAddress").setText("127.0.0.1");
    connectOk();
    // The two full-width digits look like 48 but are U+FF14 and U+FF18. The first of them follows
    // "1;", so it is reported as character 3, counted from 1.
    edit("edCode").setText("1;\xEF\xBC\x94\xEF\xBC\x98;0");
    button("btnFixErr").click();
    EXPECT_EQ(fm.count("korektaBloku"), 0u);
    EXPECT_THAT(app.messages, ElementsAre(kFixErrorFailedText));
    EXPECT_EQ(memo().back(),
              "Text for the PPEKK cannot hold U+FF14 (character 3): only characters of Windows-1250 can be sent");
    // The refused text stays in the field as it was typed.
    EXPECT_EQ(edit("edCode").text(), "1;\xEF\xBC\x94\xEF\xBC\x98;0");
}

}  // namespace
}  // namespace Zorv::Testing
