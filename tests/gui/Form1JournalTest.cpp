// What the window tells the support journal: each command with its outcome
// and, between them, the executor's events, on the in-memory backend. The
// memo, the boxes and the library calls are the same with the journal as
// without it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Form1Fixture.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "util/LocalDate.h"
#include "wrapper/ObserverFanOut.h"

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;

// The journal as the program sets it up: on the window and on the wrapper.
class Form1Journal : public Form1Fixture, public ::testing::WithParamInterface<bool> {
protected:
    // The clock stands at 5 March 2021, 14:07:09 UTC. The journal has two sources: the form tells
    // it of commands and their outcomes, and the observer on the wrapper tells it of library
    // calls. Both must be set for the lines to interleave as expected below.
    Form1Journal() {
        env.setNow(std::chrono::system_clock::time_point(std::chrono::seconds(1'614'953'229)));
        if (GetParam()) {
            form->journal = &journal;
            observed = std::make_unique<ObserverScope>(*wrapper, &journal);
        }
    }
    // The observer has to end while both the wrapper and the journal it links still exist. The
    // wrapper belongs to the base fixture and calls closeFM as it goes, which is after this body.
    ~Form1Journal() override { observed.reset(); }

    std::vector<std::string> journalTexts() const { return Testing::journalTexts(tmp.read(Journal::kFileName)); }

    Journal journal{tmp.path(), "window"};
    std::unique_ptr<ObserverScope> observed;
};

TEST_P(Form1Journal, EachCommandWithItsOutcomeAndTheEventsBetween) {
    // One scripted failure: the first Connect gets 7, the second the default 0.
    fm.script("openFM", {7});
    button("btnOpen").click();
    button("btnGetErr").click();
    button("btnOpen").click();
    fm.setVariable("B51", {"1;48;0"});
    button("btnGetErr").click();
    // A single refusal. The executor then reads B51 by itself and takes item 1, counted from 0, so
    // "1;48;0" gives 48.
    fm.script("korektaBloku", {253});
    button("btnFixErr").click();
    // Date overwrites the code that Get Error left in the field, so the second Fix Error sends the
    // date instead of "1;48;0".
    button("btnFillDate").click();
    button("btnFixErr").click();
    button("btnDisconnect").click();

    const std::string date = localDateText(env.now());
    const std::string wrongText = "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,1;48;0)";
    const std::string translated = "Translates to code: 48 - parameter k oprave zápisu je nesprávny";
    const std::string openFailed = "FMInterfaceDLL invalid response code: 7 on request: openFM(127.0.0.1:30000)";
    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", openFailed, "Closed", "Opening...", "Opened", wrongText,
                                    translated, "Closing...", "Closed"));
    EXPECT_THAT(app.messages, ElementsAre("Nepodarilo sa pripojiť na PPEKK", "PPEKK nie je pripojene",
                                          "Nepodarilo sa opraviť doklad"));
    EXPECT_THAT(fm.argsOf("korektaBloku"), ElementsAre("1,1;48;0", "1," + date));
    // The checks above have run for both parameter values, which is what holds the window's
    // behaviour equal with and without the journal.
    if (!GetParam()) {
        EXPECT_FALSE(tmp.exists(Journal::kFileName));
        return;
    }
    // A command writes one line when it starts and one with its outcome, and the library calls it
    // caused stand between them. An error of two memo lines is joined with " | ", and the text of
    // the message box follows "; box: ".
    EXPECT_THAT(journalTexts(),
                ElementsAre("Connect 127.0.0.1:30000", "openFM(127.0.0.1:30000) -> 7",
                            "Connect 127.0.0.1:30000 -> error: " + openFailed + "; box: Nepodarilo sa pripojiť na PPEKK",
                            "Get Error", "Get Error -> not connected; box: PPEKK nie je pripojene",
                            "Connect 127.0.0.1:30000", "openFM(127.0.0.1:30000) -> 0", "Connect 127.0.0.1:30000 -> ok",
                            "Get Error", "getVariableResultObj(1,B51,H) -> 0", "Get Error -> ok: 1;48;0",
                            "Fix Error 1;48;0", "korektaBloku(1,1;48;0) -> 253", "getVariableResultObj(1,B51,H) -> 0",
                            "PPEKK error code (B51 item 1): 48",
                            "Fix Error 1;48;0 -> error: " + wrongText + " | " + translated +
                                "; box: Nepodarilo sa opraviť doklad",
                            "Date", "Date -> ok: " + date, "Fix Error " + date, "korektaBloku(1," + date + ") -> 0",
                            "Fix Error " + date + " -> ok", "Disconnect", "Disconnect -> ok"));
}

TEST_P(Form1Journal, AStartRuleChainStepByStep) {
    // The -1 from openFM sets off the start chain: the batch is launched, clearDisplay is tried
    // until it returns 0, here on the second probe, and openFM is called again. The batch's exit
    // code 1 does not stop the chain, and the memo shows none of these steps.
    fm.script("openFM", {-1});
    fm.script("clearDisplay", {-1, 0});
    button("btnOpen").click();
    EXPECT_THAT(memo(), ElementsAre("Closed", "Opening...", "Opened"));
    EXPECT_EQ(launches(), 1);
    if (!GetParam()) return;
    EXPECT_THAT(journalTexts(),
                ElementsAre("Connect 127.0.0.1:30000", "openFM(127.0.0.1:30000) -> -1", "start PPEKK: batch exit 1",
                            "probe 1: clearDisplay -> -1", "probe 2: clearDisplay -> 0",
                            "call again: openFM(127.0.0.1:30000)", "openFM(127.0.0.1:30000) -> 0",
                            "Connect 127.0.0.1:30000 -> ok"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, Form1Journal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Journal" : "NoJournal"; });

}  // namespace
}  // namespace Zorv::Testing
