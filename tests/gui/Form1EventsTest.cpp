// What the window tells the system's log: corrections done and failed, and
// a PPEKK out of reach, each once.

#include <gtest/gtest.h>

#include <vector>

#include "journal/SystemEvents.h"
#include "Form1Fixture.h"

namespace {

// Puts a recorder where the window reports its system events, clicks buttons and checks which
// events came, in what order and with which inserts. The constructor points the form at the
// fixture's events object, whose callback appends to heard. The fake library's scripted answers
// decide whether a command succeeds or fails.
class Form1Events : public Zorv::Testing::Form1Fixture {
protected:
    Form1Events() { form->events = &events; }

    std::vector<Zorv::SystemEvent> heard;
    Zorv::SystemEvents events{"window", [this](const Zorv::SystemEvent& e) { heard.push_back(e); }};
};

}  // namespace

TEST_F(Form1Events, ACorrectionDoneAndOneThatFailed) {
    connectOk();
    edit("edCode").setText("05032021140709");
    button("btnFixErr").click();
    // The correction answers 253 once, and the code behind it comes from B51: of "1;48;0" the item
    // after the first, 48, ends up as the fifth insert.
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    button("btnFixErr").click();

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].id, Zorv::SystemEvents::kCorrectionDone);
    EXPECT_EQ(heard[0].inserts, (std::vector<std::string>{"window", "05032021140709", "127.0.0.1:30000"}));
    EXPECT_EQ(heard[1].id, Zorv::SystemEvents::kCorrectionFailed);
    EXPECT_EQ(std::vector<std::string>(heard[1].inserts.begin(), heard[1].inserts.begin() + 5),
              (std::vector<std::string>{"window", "PPEKSpecificError", "127.0.0.1:30000", "253", "48"}));
}

TEST_F(Form1Events, APpekkOutOfReachAndNothingForAReadThatWorked) {
    config.localhost = false;
    // The scripted -1 is used up by the first Connect, so connectOk() below gets the default
    // answer and succeeds.
    fm.script("openFM", {-1});
    button("btnOpen").click();
    connectOk();
    button("btnGetErr").click();

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, Zorv::SystemEvents::kPpekkUnreachable);
    EXPECT_EQ(heard[0].inserts,
              (std::vector<std::string>{"window", "Connect", "127.0.0.1:30000", "Can't open ZORV PPEKK bat"}));
}
