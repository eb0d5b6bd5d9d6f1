// The executor's recovery against a real simulator, through the stand-in
// interface library and the korekta program, all on loopback.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/KorektaProcess.h"
#include "TraceLines.h"
#include "support/SimProcess.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;
using E2E::splitTrace;
using E2E::Traced;

namespace {

// korekta's fix-error against a simulator started with `options`, from a
// folder whose zorvcfg.ini points at it.
class AgainstSim : public ::testing::Test {
protected:
    // The simulator is kept in `sim`, so it outlives the call and its journal can be read
    // afterwards. The program's folder object is local, so a test that needs the folder after the
    // run builds its own.
    E2E::Result fixError(const SimProcess::Options& options, const std::string& text) {
        sim = std::make_unique<SimProcess>(tmp, options);
        if (!sim->isRunning()) {
            ADD_FAILURE() << "ppekk-sim did not start";
            return {};
        }
        AppFolder app(tmp, iniFor(sim->host()));
        return app.run({"fix-error", text});
    }
    // Valid only after `sim` has been set, by fixError or by the test itself.
    std::size_t journalCount(const std::string& request) const { return countRequests(sim->journal(), request); }

    // Declared before `sim` so that it is destroyed after it: the simulator ends while its folder
    // still exists.
    TempFolder tmp;
    std::unique_ptr<SimProcess> sim;
};

}  // namespace

// ---- PPEKK start rule (the interpreter itself: StartRulePosixTest, tests/windows)

TEST(StartRule, NotLocalMeansNoStart) {
    // With localhost=0 and a port that refuses, the failed connection must end the run with exit
    // code 1 and leave no PPEKK entry in the program's folder.
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const unsigned short port = refusing.port();
    AppFolder app(tmp, iniFor(loopback(port), false));
    E2E::Result r = app.run({"connect"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Can't open ZORV PPEKK bat\n");
    EXPECT_FALSE(std::filesystem::exists(app.file("PPEKK")));
}

// ---- State rule

class StateRule : public AgainstSim {};

// Item 5 of F11, counted from 0, is the state, here 2. The first korektaBloku is answered 52, F11
// is read once, the open receipt is destroyed and the correction is sent again: two corrections,
// one read, one destroy.
TEST_F(StateRule, OpenReceiptIsDestroyedAndTheCorrectionRunsAgain) {
    E2E::Result r = fixError(withVars({"F11=0;0;0;0;0;2"}), "1;0;0;0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(journalCount("korektaBloku"), 2u);
    EXPECT_EQ(journalCount("getVariableResultObject 1 \"F11\""), 1u);
    EXPECT_EQ(journalCount("destroyParagon"), 1u);
}

// The script forces the answer 52 although the simulator is in state 1, where there is no receipt
// to destroy. F11 is read twice, the error reports S1, and neither a destroy nor a second
// correction may hide the refusal.
TEST_F(StateRule, StateOneGivesInvalidStateWithTheSecondRead) {
    E2E::Result r = fixError(scripted("korektaBloku 52\n"), "1;0;0;0");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "PPEK Invalid state: S1\r\nFunction call: korektaBloku(1,1;0;0;0)\r\n"
                     "Which supports only following states:\r\n\n");
    EXPECT_EQ(journalCount("getVariableResultObject 1 \"F11\""), 2u);
    EXPECT_EQ(journalCount("destroyParagon"), 0u);
}

// ---- Reconnect rule

class ReconnectRule : public AgainstSim {};

// The script drops one korektaBloku, so the repeated call meets a normal simulator. The counts of
// two are the first attempt plus the one after reopening; the user sees only the success.
TEST_F(ReconnectRule, DroppedConnectionReconnectsAndCallsAgain) {
    E2E::Result r = fixError(scripted("korektaBloku drop\n"), "1;0;0;0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Corrected\n");
    EXPECT_EQ(journalCount("openFM"), 2u);
    EXPECT_EQ(journalCount("korektaBloku"), 2u);
}

// The second drop hits the call made after the reconnect. Recovery is not tried again then, and
// the error carries the code of the broken connection, -10201, with the request.
TEST_F(ReconnectRule, TwiceInARowIsTcpError) {
    E2E::Result r = fixError(scripted("korektaBloku drop\nkorektaBloku drop\n"), "1;0;0;0");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): "
                     "FMInterfaceDLL invalid response code: -10201 on request: korektaBloku(1,1;0;0;0)\n");
}

// The PPEKK carries the correction out and the connection breaks before
// its reply: the correction sent again finds nothing to correct, and B51,
// read again, shows that the first one had arrived. Reported as done, and
// the journal says why; status then sees nothing pending.
TEST_F(ReconnectRule, ACorrectionWhoseReplyWasLostIsDone) {
    // Built here and not through fixError because the same folder is needed again, for its journal
    // and for the status run.
    sim = std::make_unique<SimProcess>(tmp, scripted("korektaBloku apply-drop\n"));
    ASSERT_TRUE(sim->isRunning());
    AppFolder app(tmp, iniFor(sim->host()));
    E2E::Result r = app.run({"fix-error", "1;0;0;0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Corrected\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(journalCount("korektaBloku"), 2u);
    // One read fetches the error code behind the 253, the other checks whether a document is still
    // pending.
    EXPECT_EQ(journalCount("getVariableResultObject 1 \"B51\""), 2u);

    std::vector<std::string> texts = Zorv::Testing::journalTexts(app.read(Zorv::Journal::kFileName), sim->host());
    // Stops the test before the erase below, which needs at least one element.
    ASSERT_GE(texts.size(), 2u);
    texts.erase(texts.begin());  // the start line names the folder
    // The order matters as much as the lines: the reopening comes before the second call, and both
    // reads of B51 come before the verdict. Item 0 is 0, so nothing is pending, and that turns the
    // refusal 46 into a success.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "fix-error 1;0;0;0", "openFM(HOST) -> 0", "korektaBloku(1,1;0;0;0) -> -10201",
                         "close the connection and reopen it", "openFM(HOST) -> 0",
                         "call again: korektaBloku(1,1;0;0;0)", "korektaBloku(1,1;0;0;0) -> 253",
                         "getVariableResultObj(1,B51,H) -> 0", "PPEKK error code (B51 item 1): 46",
                         "getVariableResultObj(1,B51,H) -> 0",
                         "korektaBloku sent again after the connection broke found nothing to correct; B51 shows no "
                         "document awaiting correction (B51 item 0: 0, item 1: 46): the first request had arrived and "
                         "its reply was lost, so the document is corrected",
                         "fix-error 1;0;0;0 -> ok: Corrected", "exit"}));

    E2E::Result status = app.run({"status", "--no-recovery"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_EQ(status.out, "no pending error; last refusal: PPEKK error 46: PPEKK nemá nič na opravenie, hoci žiadate "
                          "o opravný doklad (state 1)\n");
}

// The same refusal after a broken first attempt, with B51 still showing a
// document awaiting correction: the refusal stands.
TEST_F(ReconnectRule, ARefusalWithADocumentStillPendingStands) {
    // The first call is dropped and the second is answered 253, as when a reply was lost. Only
    // item 0 of B51 differs from the test above: it is 1, so the document still waits and the
    // first request cannot have corrected it.
    SimProcess::Options options = scripted("korektaBloku drop\nkorektaBloku 253\n");
    options.vars = {"B51=1;46;0;0"};
    E2E::Result r = fixError(options, "1;46;0;0");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,1;46;0;0)\r\n"
                     "Translates to code: 46 - PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad\n");
    // Both reads happen here too; it is the content of the second that decides, not whether it was
    // made.
    EXPECT_EQ(journalCount("getVariableResultObject 1 \"B51\""), 2u);
}

// ---- PPEKK error code and the happy paths

class PpekCode : public AgainstSim {};

// 253 only says that the PPEKK refused; the reason is item 1 of B51, here 48. The comparison is of
// bytes, so the Slovak letters must come out as UTF-8.
TEST_F(PpekCode, WrongTextGivesTheSlovakTextInUtf8) {
    E2E::Result r = fixError(SimProcess::Options{}, "nonsense");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense)\r\n"
                     "Translates to code: 48 - parameter k oprave zápisu je nesprávny\n");
}

TEST(HappyPath, GetErrorThenFixErrorAndTheHostIsSaved) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;0;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    // No zorvcfg.ini at the start, so whatever config() returns later was written by korekta
    // itself.
    AppFolder app(tmp, "");
    E2E::Result get = app.run({"--host", sim.host(), "get-error"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "1;0;0;0\n");
    EXPECT_NE(app.config().find("host=" + sim.host() + "\n"), std::string::npos) << app.config();

    // Run without --host: it reaches the simulator only if the previous run saved the address.
    E2E::Result fix = app.run({"fix-error", "1;0;0;0"});
    EXPECT_EQ(fix.exitCode, 0) << fix.err;
    // The run before has already corrected the document, so this one is refused with 46.
    E2E::Result again = app.run({"fix-error", "--now"});
    EXPECT_EQ(again.exitCode, 1) << "nothing is left to correct";
    EXPECT_NE(again.err.find("Translates to code: 46 - "), std::string::npos) << again.err;
    // Without a broken first attempt the 46 is the refusal it says: B51 is
    // read once, for its code.
    EXPECT_EQ(countRequests(sim.journal(), "getVariableResultObject 1 \"B51\""), 2u);
    // Every key is in the file after a run.
    EXPECT_NE(app.config().find("startupDelay=5000\n"), std::string::npos);
}

// ---- fix-error --only-codes against the simulator

namespace {

// One row of the table below. `what` becomes part of the test's name, so it may hold only letters,
// digits and underscores. Empty `vars` leave the simulator's default record in place.
struct OnlyCodesCase {
    const char* what;
    std::vector<std::string> vars;
    std::string list;
    int exitCode;
    std::string out;
    std::string err;
    std::size_t corrections;  // korektaBloku requests the simulator received
};

// The rows tell a code from a pending document. Code 42 is inside 41-44 and is corrected, while 12
// is in neither part of 7,41-44. Code 0 must be listed to be taken, as 7 against 0,7 shows. In the
// last row 46 is within 0-53, yet item 0 is 0, so there is nothing to correct.
const OnlyCodesCase kOnlyCodesCases[] = {
    {"ChosenCodeIsCorrected", {"B51=1;42;0;0"}, "7,41-44", 0, "Corrected\n", "", 1},
    {"OtherCodeSendsNothing", {"B51=1;12;0;0"}, "7,41-44", 1, "",
     "nothing was sent: --only-codes 7,41-44 does not take the pending code 12 (PPEKK error 12: nedá sa šifrovať "
     "práca s databázou)\n",
     0},
    // The simulator's default record: a document without an error code.
    {"DefaultRecordNeedsCodeZero", {}, "7", 1, "",
     "nothing was sent: --only-codes 7 does not take the pending code 0 (a document awaits correction, no PPEKK "
     "error code)\n",
     0},
    {"DefaultRecordWithCodeZero", {}, "0,7", 0, "Corrected\n", "", 1},
    {"NothingPendingSendsNothing", {"B51=0;46;0;0"}, "0-53", 1, "",
     "nothing was sent: nothing awaits correction (no pending error; last refusal: PPEKK error 46: PPEKK nemá nič na "
     "opravenie, hoci žiadate o opravný doklad)\n",
     0},
};

class OnlyCodes : public ::testing::TestWithParam<OnlyCodesCase> {};

}  // namespace

// B51 must be read exactly once in every row, before the decision; a refused row then sends no
// korektaBloku at all.
TEST_P(OnlyCodes, ReadsTheRecordFirstAndCorrectsOnlyAChosenCode) {
    const OnlyCodesCase& c = GetParam();
    TempFolder tmp;
    SimProcess sim(tmp, withVars(c.vars));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    const E2E::Result r = app.run({"fix-error", "--now", "--only-codes", c.list, "--no-recovery"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    const std::vector<std::string> requests = sim.journal();
    EXPECT_EQ(countRequests(requests, "getVariableResultObject 1 \"B51\""), 1u);
    EXPECT_EQ(countRequests(requests, "korektaBloku"), c.corrections);
}

INSTANTIATE_TEST_SUITE_P(AgainstSim, OnlyCodes, ::testing::ValuesIn(kOnlyCodesCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A reversed range, an empty item, a word and a space inside the list. Each must end with exit
// code 2 before the connection is opened, which the openFM count of 0 shows.
TEST(OnlyCodes, ABadListIsAUsageErrorAndAsksNothing) {
    TempFolder tmp;
    SimProcess sim(tmp, SimProcess::Options{});
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    for (const char* list : {"44-41", "7,,8", "seven", "7, 8"}) {
        const E2E::Result r = app.run({"fix-error", "--now", "--only-codes", list});
        EXPECT_EQ(r.exitCode, 2) << list;
        EXPECT_EQ(r.out, "");
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(r.err.rfind("korekta: --only-codes: ", 0), 0u) << r.err;
    }
    EXPECT_EQ(countRequests(sim.journal(), "openFM"), 0u);
}

// No simulator is needed, since these runs end at the command line. A text together with --now is
// a usage error, just as giving neither is.
TEST(Usage, ErrorsAndHelp) {
    TempFolder tmp;
    AppFolder app(tmp, "");
    EXPECT_EQ(app.run({}).exitCode, 2);
    EXPECT_EQ(app.run({"fix-error"}).exitCode, 2);
    EXPECT_EQ(app.run({"fix-error", "x", "--now"}).exitCode, 2);
    EXPECT_EQ(app.run({"bogus"}).exitCode, 2);
    E2E::Result help = app.run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("get-error"), std::string::npos);
    E2E::Result version = app.run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korekta 1.0\n");
}

TEST(Usage, HostIsHostColonPortOrNothingIsSaved) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const std::string port = std::to_string(refusing.port());
    const std::string ini = iniFor(loopback(refusing.port()), false);
    AppFolder app(tmp, ini);
    // Each entry breaks one part of the rule. 65536 is one above the highest port, and 4294997296
    // is 2^32 + 30000, which would pass as 30000 if it were cut to 32 bits. The entry with line
    // breaks would write further keys into zorvcfg.ini if it were saved.
    const char* bad[] = {
        "", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:4294997296",
        "127.0.0.1:+5", "127.0.0.1:5x", "127.0.0.1: 5", ":30000", "two words:30000", "tab\there:1",
        "\x7f:1", "::1:30000", "[::1]", "[::1]30000", "[kasa]:1", "[1::2::3]:1", "[1:2:3:4:5:6:7:8:9]:1",
        "[]:1", "127.0.0.1:1\n[TCP]\nlocalhost=0\nreadTimeout=1", "kasa\r:1",
        // No shell or path character, whatever runs the address later.
        "127.0.0.1&echo INJECTED>x&rem :1", "kasa;reboot:1", "..\\share:1", "$(id):1",
    };
    for (const char* host : bad) {
        E2E::Result r = app.run({"--host", host, "connect"});
        EXPECT_EQ(r.exitCode, 2) << host;
        EXPECT_EQ(r.err.rfind("korekta: --host: expected HOST:PORT, where HOST is a host name (letters, digits, "
                              "'.', '-' and '_') or an IPv4 address, or an IPv6 address in brackets, and PORT is a "
                              "number from 1 to 65535; for example 192.168.1.20:30000 or [fd00::20]:30000\n",
                              0),
                  0u)
            << host << ": " << r.err;
        // The whole file is compared, so a refused address may not even cause a rewrite with other
        // keys added.
        EXPECT_EQ(app.config(), ini) << host;
    }
    // Accepted, tried (the port refuses), and saved.
    for (const std::string& host : {"127.0.0.1:" + port, "localhost:" + port, "[::1]:" + port,
                                    "[::ffff:127.0.0.1]:" + port, "[2001:db8::7]:" + port}) {
        // Exit code 1, not 2, shows that the address passed the check and the run failed later, at
        // the connection. The address is saved all the same.
        E2E::Result r = app.run({"--host", host, "connect"});
        EXPECT_EQ(r.exitCode, 1) << host << ": " << r.err;
        EXPECT_NE(app.config().find("host=" + host + "\n"), std::string::npos) << host;
    }
}

TEST(Usage, MissingLibraryIsAClearError) {
    TempFolder tmp;
    AppFolder app(tmp, "");
    const std::string library = Zorv::interfaceLibraryFileName();
    // Removed after AppFolder has copied it, so the program itself starts and only the loading
    // fails. The error must name both the library and the folder.
    std::filesystem::remove(app.file(library));
    E2E::Result r = app.run({"connect"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(library), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(app.path()), std::string::npos) << r.err;
}

// ---- The technician's trace (--trace)

namespace {

// `events` holds the trace lines without their time stamps and with the address replaced by HOST,
// because the simulator's port is not known in advance.
struct TraceCase {
    const char* what;
    SimProcess::Options sim;
    std::string text;
    int exitCode;
    std::string out;
    std::vector<std::string> events;
    std::string error;  // the whole of stderr without --trace
};

class Trace : public ::testing::TestWithParam<TraceCase> {
protected:
    // Each call makes a new folder and a new simulator, since a correction changes the simulator's
    // record and uses up its script. The plain and the traced run thus start from the same state.
    E2E::Result fixError(bool traced) {
        TempFolder tmp;
        SimProcess sim(tmp, GetParam().sim);
        if (!sim.isRunning()) {
            ADD_FAILURE() << "ppekk-sim did not start";
            return {};
        }
        // Replaced at each call, so `host` belongs to the latest run; a trace has to be split
        // before fixError is called again.
        host = sim.host();
        AppFolder app(tmp, iniFor(host));
        std::vector<std::string> args{"fix-error", GetParam().text};
        if (traced) args.insert(args.begin(), "--trace");
        return app.run(args);
    }
    std::string host;
};

// One row for each way a call can go on after a bad answer: 52 leads to F11 and a destroy, -10201
// to a reopened connection, and 253 to B51 and an error. The first two end in success, so their
// stderr without --trace is empty.
const TraceCase kTraceCases[] = {
    {"StateRuleReadsF11DestroysAndCallsAgain",
     withVars({"F11=0;0;0;0;0;2"}),
     "1;0;0;0",
     0,
     "Corrected\n",
     {"openFM(HOST) -> 0", "korektaBloku(1,1;0;0;0) -> 52", "getVariableResultObj(1,F11,H) -> 0",
      "PPEKK state (F11 item 5): 2", "destroy the open receipt",
      "destroyParagon(1,0,Ukoncenie blocku) -> 0", "call again: korektaBloku(1,1;0;0;0)",
      "korektaBloku(1,1;0;0;0) -> 0"},
     ""},
    {"DroppedConnectionReopensAndCallsAgain",
     scripted("korektaBloku drop\n"),
     "1;0;0;0",
     0,
     "Corrected\n",
     {"openFM(HOST) -> 0", "korektaBloku(1,1;0;0;0) -> -10201", "close the connection and reopen it",
      "openFM(HOST) -> 0", "call again: korektaBloku(1,1;0;0;0)", "korektaBloku(1,1;0;0;0) -> 0"},
     ""},
    {"PpekCodeReadsB51ThenTheError",
     SimProcess::Options{},
     "nonsense",
     1,
     "",
     {"openFM(HOST) -> 0", "korektaBloku(1,nonsense) -> 253", "getVariableResultObj(1,B51,H) -> 0",
      "PPEKK error code (B51 item 1): 48"},
     "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense)\r\n"
     "Translates to code: 48 - parameter k oprave zápisu je nesprávny\n"},
};

}  // namespace

TEST_P(Trace, TellsWhatHappenedAndChangesNothingElse) {
    const TraceCase& c = GetParam();
    const E2E::Result plain = fixError(false);
    EXPECT_EQ(plain.exitCode, c.exitCode) << plain.err;
    EXPECT_EQ(plain.out, c.out);
    EXPECT_EQ(plain.err, c.error) << "nothing extra without --trace";

    const E2E::Result traced = fixError(true);
    EXPECT_EQ(traced.exitCode, c.exitCode) << traced.err;
    EXPECT_EQ(traced.out, c.out);
    // Separates the trace lines from the rest of stderr, so that the rest can be compared with the
    // error of a run without --trace.
    const Traced t = splitTrace(traced.err, host);
    EXPECT_EQ(t.events, c.events) << traced.err;
    EXPECT_EQ(t.rest, c.error) << "the error follows the trace unchanged";
    // Time stamps may be equal, as is_sorted allows, but may not go back.
    EXPECT_TRUE(std::is_sorted(t.stampsMs.begin(), t.stampsMs.end())) << traced.err;
}

INSTANTIATE_TEST_SUITE_P(AgainstSim, Trace, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A good read takes two calls, openFM and the read itself, and prints the value as the simulator
// holds it, all six items of F11.
TEST(GetVar, PrintsAnyVariableThroughTheExecutor) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"F11=0;0;0;0;0;3"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    E2E::Result r = app.run({"--trace", "get-var", "F11"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0;0;0;0;0;3\n");
    EXPECT_EQ(splitTrace(r.err, sim.host()).events,
              (std::vector<std::string>{"openFM(HOST) -> 0", "getVariableResultObj(1,F11,H) -> 0"}));

    // The simulator answers 2 for a variable it does not know.
    E2E::Result unknown = app.run({"get-var", "Z9"});
    EXPECT_EQ(unknown.exitCode, 1);
    // Only the beginning is compared; the request text goes on after the variable's name.
    EXPECT_EQ(unknown.err.rfind("FMInterfaceDLL invalid response code: 2 on request: getVariableResultObj(1,Z9,", 0),
              0u)
        << unknown.err;
}
