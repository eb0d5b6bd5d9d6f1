/*
 * Drives the wrapper against a scripted interface library and checks how it recovers from four
 * response codes: -1 starts the PPEKK, 52 reads the state and may destroy an open receipt, -10201
 * reconnects, and 253 fetches a more exact code. Scripted answers are used up first and defaults
 * follow, so a test lists the failing answers and lets the repeated call succeed. The checks then
 * count calls, launches and pauses on the fixture's simulated clock. Later tests cover the bound
 * on nested recoveries and the mode in which errors are reported but nothing is repaired.
 */
#include <gtest/gtest.h>

#include "errors/Errors.h"
#include "support/Thrown.h"
#include "support/WrapperFixture.h"
#include "wrapper/Action.h"
#include "wrapper/GetVarWrapper.h"

using namespace Zorv;
using Zorv::Testing::thrownText;
using Zorv::Testing::WrapperFixture;
using namespace std::chrono_literals;

class Recovery : public WrapperFixture {
protected:
    // Gives each test a state of 1 (item 5 of F11, counted from 0) and a PPEKK code of 48 (item 1
    // of B51). A test that needs other values sets them again.
    Recovery() {
        fm.setVariable("F11", {"0;0;0;0;0;1"});
        fm.setVariable("B51", {"1;48;x"});
    }
};

// ---- PPEKK start rule (-1)

TEST_F(Recovery, StartNotAllowedWhenNotLocal) {
    // The start is refused before anything is launched or probed, because a PPEKK on another
    // machine cannot be started from here.
    config.localhost = false;
    fm.script("openFM", {-1});
    EXPECT_EQ(thrownText<BatError>([&] { wrapper->open(); }), "Can't open ZORV PPEKK bat");
    EXPECT_EQ(launches(), 0);
    EXPECT_EQ(fm.count("clearDisplay"), 0u);
}

TEST_F(Recovery, StartProbesUntilAnswerThenCallsAgain) {
    fm.script("openFM", {-1});
    // Three probes find nothing and the fourth gets the default 0. That makes four probes and
    // three pauses of 50 ms, after which openFM is called a second time.
    fm.script("clearDisplay", {-1, -1, -1});
    fm.setDefault("clearDisplay", 0);
    wrapper->open();
    EXPECT_TRUE(wrapper->isConnected());
    EXPECT_EQ(launches(), 1);
    EXPECT_EQ(fm.count("openFM"), 2u);
    EXPECT_EQ(fm.argsOf("clearDisplay").front(), "1,0, ");
    EXPECT_EQ(fm.count("clearDisplay"), 4u);
    // The launcher's pause after the start, then a pause after each probe
    // that found nothing.
    EXPECT_EQ(env.sleeps, (std::vector<std::uint32_t>{1000, 50, 50, 50}));
}

TEST_F(Recovery, AnyProbeAnswerButMinusOneMeansUp) {
    // Even -10201, which means a broken connection elsewhere, counts as an answer here: a probe
    // only asks whether something responds. The second openFM then succeeds by default.
    for (std::int32_t answer : {0, 5, -10201, 253}) {
        fm.calls.clear();
        fm.script("openFM", {-1});
        fm.script("clearDisplay", {answer});
        wrapper->open();
        EXPECT_EQ(fm.count("openFM"), 2u) << answer;
    }
}

TEST_F(Recovery, StartTimesOutAfterStartupDelay) {
    config.startupDelay = 200;
    fm.setDefault("clearDisplay", -1);
    fm.script("openFM", {-1});
    EXPECT_EQ(thrownText<BatError>([&] { wrapper->open(); }), "ZORV PPEKK bat startup timed out");
    // Probes at 0, 50, 100, 150, 200 are on time; the one at 250 is late.
    EXPECT_EQ(fm.count("clearDisplay"), 6u);
    EXPECT_FALSE(wrapper->isConnected());
}

// A probe is made before the time is judged. With a limit of 0 the one at 0 ms is not yet late,
// and the one at 50 ms is.
TEST_F(Recovery, ZeroDelayStillProbesOnce) {
    config.startupDelay = 0;
    fm.setDefault("clearDisplay", -1);
    fm.script("openFM", {-1});
    EXPECT_THROW(wrapper->open(), BatError);
    EXPECT_EQ(fm.count("clearDisplay"), 2u);  // at the deadline, then one past it
}

TEST_F(Recovery, DeadlineStartsAfterTheLauncherReturns) {
    config.startupDelay = 100;
    // If the limit of 100 ms ran from before the launch, these 5 s would use it up at once.
    // Counted from the launcher's return, there are probes at 0, 50, 100 and 150 ms, the last one
    // late.
    env.onLaunch = [this] { env.advance(5s); };  // the batch itself took 5 s
    fm.setDefault("clearDisplay", -1);
    fm.script("openFM", {-1});
    EXPECT_THROW(wrapper->open(), BatError);
    EXPECT_EQ(fm.count("clearDisplay"), 4u);
}

TEST_F(Recovery, RepeatedMinusOneAfterStartIsCantOpen) {
    // The start itself works, but the repeated call gets -1 again. A code that comes twice in a
    // row is not recovered again, so there is no second launch.
    fm.script("openFM", {-1, -1});
    EXPECT_EQ(thrownText<BatError>([&] { wrapper->open(); }), "Can't open ZORV PPEKK bat");
    EXPECT_EQ(launches(), 1);
}

TEST_F(Recovery, LauncherErrorPassesThrough) {
    // The launcher's own error ends the recovery, so no probe is sent and the text reaches the
    // caller as it is.
    env.batchExitCode = 2;
    fm.script("openFM", {-1});
    EXPECT_EQ(thrownText<BatError>([&] { wrapper->open(); }), "Start bat responded with error: 2");
    EXPECT_EQ(fm.count("clearDisplay"), 0u);
}

// ---- State rule (52)

TEST_F(Recovery, StateOneReadsTwiceAndReportsTheSecondValue) {
    // State 1 is read a second time, and the second value decides: here 0, so the error names S0
    // and not S1. No receipt is open in that state, so none is destroyed.
    fm.setVariable("F11", {"0;0;0;0;0;1", "0;0;0;0;0;0"});
    fm.script("korektaBloku", {52});
    std::string text = thrownText<InvalidStateError>([&] { wrapper->korektaBloku("T"); });
    EXPECT_EQ(text, "PPEK Invalid state: S0\r\nFunction call: korektaBloku(1,T)\r\nWhich supports only following states:\r\n");
    EXPECT_EQ(fm.count("getVariableResultObject"), 2u);
    EXPECT_EQ(fm.count("destroyParagon"), 0u);
    // The objects that carried the state must be released even though the call ends in an
    // exception.
    EXPECT_EQ(fm.liveObjects(), 0u);
}

TEST_F(Recovery, OpenReceiptIsDestroyedThenCalledAgain) {
    // These three states all count as an open receipt. Unlike state 1, they are acted on after a
    // single read.
    for (const char* f11 : {"0;0;0;0;0;3", "0;0;0;0;0;-2", "0;0;0;0;0;2"}) {
        fm.calls.clear();
        fm.setVariable("F11", {f11});
        fm.script("korektaBloku", {52});
        wrapper->korektaBloku("T");
        EXPECT_EQ(fm.count("destroyParagon"), 1u) << f11;
        EXPECT_EQ(fm.argsOf("destroyParagon").front(), "1,0,Ukoncenie blocku");
        EXPECT_EQ(fm.count("korektaBloku"), 2u) << f11;
        EXPECT_EQ(fm.count("getVariableResultObject"), 1u) << f11;
    }
    EXPECT_EQ(fm.count("paragonEnd"), 0u);
}

TEST_F(Recovery, SecondFiftyTwoIsRepeatedAndReadsOnce) {
    // The first 52 reads state 3 and destroys the receipt. The second follows directly, so the
    // state is only read for the error text, giving S4, and nothing more is destroyed.
    fm.setVariable("F11", {"0;0;0;0;0;3", "0;0;0;0;0;4"});
    fm.script("korektaBloku", {52, 52});
    std::string text = thrownText<InvalidStateError>([&] { wrapper->korektaBloku("T"); });
    EXPECT_EQ(text.substr(0, 22), "PPEK Invalid state: S4");
    EXPECT_EQ(fm.count("destroyParagon"), 1u);
    EXPECT_EQ(fm.count("getVariableResultObject"), 2u);
}

TEST_F(Recovery, FiftyTwoMinusOneFiftyTwoRecoversTwice) {
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    // A code counts as repeated only when it equals the one just before it. The -1 in between
    // makes the second 52 a new case, so the receipt is destroyed twice, and the fourth call
    // succeeds.
    fm.script("korektaBloku", {52, -1, 52});
    wrapper->korektaBloku("T");
    EXPECT_EQ(fm.count("destroyParagon"), 2u);
    EXPECT_EQ(fm.count("korektaBloku"), 4u);
    EXPECT_EQ(launches(), 1);
}

TEST_F(Recovery, StateReadErrorReplacesTheStateError) {
    // Item 5 does not exist in a value of three items. The failed read is what the caller sees, in
    // place of the invalid state that led to it.
    fm.setVariable("F11", {"0;0;0"});
    fm.script("korektaBloku", {52});
    EXPECT_EQ(thrownText<RangeError>([&] { wrapper->korektaBloku("T"); }),
              "Function F11 did not return anything at index 5");
    fm.setVariable("F11", {"0;0;0;0;0;x"});
    fm.script("korektaBloku", {52});
    EXPECT_EQ(thrownText<GetVarWrapper::ConversionError>([&] { wrapper->korektaBloku("T"); }),
              "Cannot convert 'x' to '$i'");
}

// ---- Reconnect rule (-10201)

TEST_F(Recovery, ReconnectThenCallAgain) {
    wrapper->open();
    // Drops the first openFM from the log, so that the order below starts with the failing call:
    // close, open again, then repeat.
    fm.calls.clear();
    fm.script("korektaBloku", {-10201});
    wrapper->korektaBloku("T");
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"korektaBloku", "closeFM", "openFM", "korektaBloku"}));
    EXPECT_TRUE(wrapper->isConnected());
}

TEST_F(Recovery, TwiceInARowIsTcpErrorAfterASuccessfulReopen) {
    fm.script("korektaBloku", {-10201, -10201});
    std::string text = thrownText<TcpError>([&] { wrapper->korektaBloku("T"); });
    EXPECT_EQ(text, "KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): "
                    "FMInterfaceDLL invalid response code: -10201 on request: korektaBloku(1,T)");
    // The reopening between the two failures worked, so the connection stays marked open although
    // the call failed.
    EXPECT_TRUE(wrapper->isConnected());
}

TEST_F(Recovery, OpenThatReconnectsCallsOpenThreeTimes) {
    fm.script("openFM", {-10201});
    wrapper->open();
    // The first call fails, the reconnect opens once itself, and the original call is then
    // repeated as well, which makes three.
    EXPECT_EQ(fm.count("openFM"), 3u);
    EXPECT_TRUE(wrapper->isConnected());
}

TEST_F(Recovery, FailedReopenLeavesTheWrapperClosed) {
    wrapper->open();
    fm.script("korektaBloku", {-10201});
    // Scripted only after the first open has succeeded, so the 5 meets the reopening. The old
    // connection is already closed by then, and the wrapper must not claim to be connected.
    fm.script("openFM", {5});
    EXPECT_THROW(wrapper->korektaBloku("T"), InvalidResponseError);
    EXPECT_FALSE(wrapper->isConnected());
}

// ---- PPEKK error-code rule (253)

TEST_F(Recovery, PpekCodeFromB51ItemOne) {
    fm.setVariable("B51", {"1;48;x"});
    fm.script("korektaBloku", {253});
    std::string text = thrownText<PPEKSpecificError>([&] { wrapper->korektaBloku("T"); });
    EXPECT_EQ(text, std::string("FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\n"
                                "Translates to code: 48 - ") + ppekCodeText(48));
    // One read of B51 is enough; its item 1 supplies the 48 in the text.
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,B51"}));
}

TEST_F(Recovery, TwoFiftyThreeIsNeverRepeatTested) {
    fm.setDefault("korektaBloku", 253);
    Action<short&, const char*> a("korektaBloku", fm.api().korektaBloku, config.devNum, "T");
    EXPECT_THROW(wrapper->execute(a), PPEKSpecificError);
    // The same action is run twice. The second 253 is translated afresh, with its own read of B51,
    // and is not treated as a repeated code.
    EXPECT_THROW(wrapper->execute(a), PPEKSpecificError);
    EXPECT_EQ(fm.count("getVariableResultObject"), 2u);
}

// ---- Depth bound

TEST_F(Recovery, EndlessAlternationStopsAtTheDepthBound) {
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    fm.setDefault("clearDisplay", 0);
    // 52 and -1 alternate forever: neither is ever repeated.
    std::int32_t next = 52;
    // Runs as a call comes in and scripts the answer for that very call, so the two codes take
    // turns for as long as the wrapper goes on.
    fm.onCall = [&](const std::string& entry) {
        if (entry == "korektaBloku") {
            fm.script("korektaBloku", {next});
            next = next == 52 ? -1 : 52;
        }
    };
    std::string text = thrownText<RecoveryDepthError>([&] { wrapper->korektaBloku("T"); });
    EXPECT_EQ(text, "FMInterfaceDLL recovery stopped after 16 nested attempts on request: korektaBloku(1,T)");
    // All nested attempts have unwound, and each must have released the objects it read.
    EXPECT_EQ(fm.liveObjects(), 0u);

    // The wrapper is usable again afterwards.
    fm.onCall = nullptr;
    wrapper->korektaBloku("T");
}

TEST_F(Recovery, ReopenChainThatEndsWithinTheBoundSucceeds) {
    // Each nested reopen meets -10201 once more before it succeeds.
    fm.script("openFM", {-10201, -10201, -10201, -10201, -10201});
    wrapper->open();
    EXPECT_TRUE(wrapper->isConnected());
    // Five failures nest five reopenings, and the sixth openFM succeeds. Each of the five failed
    // calls is then repeated on the way back: 6 + 5 = 11.
    EXPECT_EQ(fm.count("openFM"), 11u);
}

TEST_F(Recovery, EndlessReopenChainStopsAtTheBound) {
    fm.setDefault("openFM", -10201);
    EXPECT_THROW(wrapper->open(), RecoveryDepthError);
    // No openFM succeeds here, so none is repeated on the way back: there is one call per level,
    // up to the bound of 16.
    EXPECT_EQ(fm.count("openFM"), 16u);
    EXPECT_FALSE(wrapper->isConnected());
}

// ---- Recovery off (korekta status --no-recovery): asked, nothing repaired

TEST_F(Recovery, OffReportsEachRecoverableCodeAndRepairsNothing) {
    // State 3 would normally have its receipt destroyed, so the row for 52 shows that the state is
    // still read for the message but not acted on.
    fm.setVariable("F11", {"0;0;0;0;0;3"});
    struct Row {
        std::int32_t code;
        std::string text;
    } rows[] = {
        {-1, "FMInterfaceDLL invalid response code: -1 on request: korektaBloku(1,T)"},
        {52, "PPEK Invalid state: S3\r\nFunction call: korektaBloku(1,T)\r\nWhich supports only following states:\r\n"},
        {-10201, "KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): "
                 "FMInterfaceDLL invalid response code: -10201 on request: korektaBloku(1,T)"},
        {253, "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\n"
              "Translates to code: 48 - parameter k oprave z\xE1pisu je nespr\xE1vny"},
    };
    // Opened while recovery is still on. From here the connection has to stay up through all four
    // errors.
    wrapper->open();
    wrapper->setRecovery(false);
    for (const Row& r : rows) {
        fm.calls.clear();
        fm.script("korektaBloku", {r.code});
        EXPECT_EQ(thrownText<InvalidResponseError>([&] { wrapper->korektaBloku("T"); }), r.text) << r.code;
        EXPECT_EQ(fm.count("korektaBloku"), 1u) << r.code;
        // Counts cannot be negative, so a sum of 0 means that none of the four repairing calls was
        // made.
        EXPECT_EQ(fm.count("clearDisplay") + fm.count("destroyParagon") + fm.count("closeFM") + fm.count("openFM"),
                  0u)
            << r.code;
        EXPECT_TRUE(wrapper->isConnected()) << r.code;
    }
    EXPECT_EQ(launches(), 0);

    // And on again: the same -1 starts the PPEKK.
    wrapper->setRecovery(true);
    fm.script("korektaBloku", {-1});
    wrapper->korektaBloku("T");
    EXPECT_EQ(launches(), 1);
}
