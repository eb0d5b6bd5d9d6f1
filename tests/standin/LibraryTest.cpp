// The stand-in FMInterfaceDLL against a real ppekk-sim on loopback.

#include "fminterface/FmInterface.h"

#include <gtest/gtest.h>

#include <ostream>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/SimProcess.h"
#include "ppekk-sim/Simulator.h"
#include "protocol/Protocol.h"

using namespace std::string_literals;
using namespace std::chrono_literals;
using StandinTest::countRequests;
using StandinTest::SimProcess;
using StandinTest::TempFolder;
using StandinTest::scripted;
using StandinTest::withVars;

namespace {

// Drives the library's C entry points against a live peer and checks the answered codes, the bytes
// read back and the journal of requests that arrived. The peer is a simulator child process, or
// for broken replies a small socket server inside the test. The library holds one connection for
// the whole process, so tests share that state: the fixture closes it around each test, and a test
// must open it before calls that need it. A scripted line is used up by one matching request;
// after that the simulator answers by its own rules.
constexpr std::int32_t kConnectionFailed = Standin::kConnectionFailed;
const std::string kB51 = "1;0;0;0";  // the simulator's default

struct Variable {
    std::int32_t code;
    // May hold NUL bytes, so its size comes from the reported length and not from a terminator.
    std::string bytes;
};

// One read as the wrapper makes it: create, read, length, string, destroy.
Variable readVariable(const char* name) {
    void* handle = createResultObject();
    const std::int32_t code = getVariableResultObject(1, name, handle);
    // Asked for even when the read failed: the length is then 0 and the string empty, so no branch
    // on the code is needed here.
    const std::int32_t length = getResultObjectLength(handle);
    // Copies the value before the handle is destroyed. Passing the length keeps bytes after an
    // embedded NUL, which a plain C string would lose.
    std::string bytes(getResultObjectString(handle), static_cast<std::size_t>(length));
    destroyResultObject(handle);
    return {code, bytes};
}

// A writable array, because destroyParagon takes a char* and a string literal does not convert to
// one.
char kDestroyText[] = "Ukoncenie blocku";

class StandinLibrary : public testing::Test {
protected:
    // A connection left open would carry over into the next test. Closing with nothing open is
    // harmless and answers 0.
    void SetUp() override { closeFM(); }
    // Runs even when a failed ASSERT has left the test body early.
    void TearDown() override { closeFM(); }

    // As a fixture member it outlives the simulators, which are locals of the test bodies and use
    // this folder.
    TempFolder folder;
};

// --- openFM -----------------------------------------------------------------

TEST_F(StandinLibrary, OpenConnectsAndGreetsThePpekk) {
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    EXPECT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), 0);
    EXPECT_EQ(sim.journal(), (std::vector<std::string>{"openFM \"" + sim.host() + "\"",
                                                       "korektaBloku 1 \"" + kB51 + "\""}));
}

TEST_F(StandinLibrary, OpenToAPortNobodyListensOnIsUnreachable) {
    const std::string host = StandinTest::loopback(StandinTest::freePort());
    EXPECT_EQ(openFM(host.c_str()), Standin::kUnreachable);
    // The failed open still leaves a host to probe, so clearDisplay reports it unreachable, while
    // korektaBloku, which needs an open connection, answers with the other code.
    EXPECT_EQ(clearDisplay(1, 0, " "), Standin::kUnreachable);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
}

TEST_F(StandinLibrary, OpenWithAnAddressThatIsNotHostAndPortIsUnreachable) {
    // In turn: nothing at all, no port, an empty port, an empty host, and a host name with spaces.
    for (const char* host : {"", "127.0.0.1", "127.0.0.1:", ":30000", "no such host:1"}) {
        EXPECT_EQ(openFM(host), Standin::kUnreachable) << host;
    }
    EXPECT_EQ(openFM(nullptr), Standin::kUnreachable);
}

TEST_F(StandinLibrary, OpenClosesTheEarlierConnection) {
    SimProcess first(folder, {});
    // A second folder keeps the two simulators' files apart, so each journal shows only its own
    // requests.
    TempFolder otherFolder;
    SimProcess second(otherFolder, {});
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    ASSERT_EQ(openFM(first.host().c_str()), 0);
    ASSERT_EQ(openFM(second.host().c_str()), 0);
    EXPECT_EQ(paragonEnd(1, 0, 0), 0);
    // Zero here and one below prove that the call went over the new connection alone.
    EXPECT_EQ(countRequests(first.journal(), "paragonEnd"), 0u);
    EXPECT_EQ(countRequests(second.journal(), "paragonEnd"), 1u);
}

struct Greeting {
    const char* name;
    const char* script;
    // What openFM must return. A connection dropped during the greeting gives -1, just as a
    // scripted -1 does; another code such as -10201 comes through unchanged.
    std::int32_t openCode;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const Greeting& c, std::ostream* os) {
    *os << c.name;
}

class GreetingRefused : public StandinLibrary, public testing::WithParamInterface<Greeting> {};

TEST_P(GreetingRefused, FailsTheOpenAndLeavesNothingOpen) {
    SimProcess sim(folder, scripted(GetParam().script));
    ASSERT_TRUE(sim.isRunning());
    EXPECT_EQ(openFM(sim.host().c_str()), GetParam().openCode);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
    // The call failed inside the library: after a refused greeting no request is sent.
    EXPECT_EQ(countRequests(sim.journal(), "korektaBloku"), 0u);
    // The script is used up: the next open starts clean and works.
    EXPECT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), 0);
    // Two, because the refused greeting is in the journal as well as the accepted one.
    EXPECT_EQ(countRequests(sim.journal(), "openFM"), 2u);
}

// The last argument turns the case name into part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GreetingRefused,
                         testing::Values(Greeting{"MinusOne", "openFM -1\n", -1},
                                         Greeting{"Dropped", "openFM drop\n", -1},
                                         Greeting{"OtherCodePassedOn", "openFM -10201\n", -10201}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- clearDisplay -------------------------------------------------------------

TEST_F(StandinLibrary, ClearDisplayProbesTheLastHostWhenNothingIsOpen) {
    SimProcess sim(folder, scripted("openFM -1\n"));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), -1);
    EXPECT_EQ(clearDisplay(1, 0, " "), 0);
    // The probe opens nothing for the other calls.
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
    // The probe sends clearDisplay without a greeting of its own, so openFM appears once, and the
    // failed korektaBloku does not appear at all.
    EXPECT_EQ(sim.journal(), (std::vector<std::string>{"openFM \"" + sim.host() + "\"", "clearDisplay 1 0 \" \""}));
}

TEST_F(StandinLibrary, ClearDisplayPassesThePpekksAnswerOn) {
    // Three scripted answers for four calls: 7 goes to the open connection, 253 and -1 to two
    // probes, and the fourth call finds the script empty and gets 0.
    SimProcess sim(folder, scripted("clearDisplay 7\nclearDisplay 253\nclearDisplay -1\n"));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(clearDisplay(1, 0, " "), 7);  // over the open connection
    // Closing does not forget the host, so the calls below can still probe it.
    closeFM();
    EXPECT_EQ(clearDisplay(1, 0, " "), 253);  // over a probe
    EXPECT_EQ(clearDisplay(1, 0, " "), -1);
    EXPECT_EQ(clearDisplay(1, 0, " "), 0);
}

TEST_F(StandinLibrary, ClearDisplayAnswersMinusOneOnceThePpekkIsGone) {
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    ASSERT_EQ(clearDisplay(1, 0, " "), 0);
    sim.stop();
    EXPECT_EQ(clearDisplay(1, 0, " "), Standin::kUnreachable);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
}

TEST_F(StandinLibrary, ProbingFindsAPpekkThatStartsLate) {
    const unsigned short port = StandinTest::freePort();
    SimProcess sim(folder, StandinTest::delayed(port, 500));
    // The process is up before its port accepts connections, so this passes while the open below
    // still fails.
    ASSERT_TRUE(sim.isRunning());
    const std::string host = StandinTest::loopback(port);
    EXPECT_EQ(openFM(host.c_str()), Standin::kUnreachable);
    std::int32_t code = clearDisplay(1, 0, " ");
    EXPECT_EQ(code, Standin::kUnreachable);
    // Polls until the simulator answers or ten seconds pass. The steady clock keeps the limit
    // right even if the system time changes.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (code == Standin::kUnreachable && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        code = clearDisplay(1, 0, " ");
    }
    EXPECT_EQ(code, 0);
    // A successful probe opens nothing, so a real open is still needed and must now work.
    EXPECT_EQ(openFM(host.c_str()), 0);
}

// --- Calls that need the connection -------------------------------------------

struct EntryCall {
    const char* name;  // the journal's name of the entry
    std::function<std::int32_t()> call;
};

void PrintTo(const EntryCall& c, std::ostream* os) {
    *os << c.name;
}

// Each name serves three ends: the script line that targets the entry, the count in the journal,
// and the test's name. It must therefore match the simulator's spelling exactly.
const EntryCall kEntryCalls[] = {
    {"getVariableResultObject", [] { return readVariable("B51").code; }},
    {"korektaBloku", [] { return korektaBloku(1, kB51.c_str()); }},
    {"paragonEnd", [] { return paragonEnd(1, 0, 0); }},
    {"destroyParagon", [] { return destroyParagon(1, 0, kDestroyText); }},
};

class ConnectedCall : public StandinLibrary, public testing::WithParamInterface<EntryCall> {};

TEST_P(ConnectedCall, NeedsAnOpenConnection) {
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    EXPECT_EQ(GetParam().call(), kConnectionFailed);
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    closeFM();
    EXPECT_EQ(GetParam().call(), kConnectionFailed);
    // Only the open and the close are there, so neither of the two failed calls reached the
    // simulator.
    EXPECT_EQ(sim.journal(2), (std::vector<std::string>{"openFM \"" + sim.host() + "\"", "closeFM"}));
}

TEST_P(ConnectedCall, ADroppedConnectionFailsAndTheNextOpenStartsClean) {
    SimProcess sim(folder, scripted(GetParam().name + " drop\n"s));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(GetParam().call(), kConnectionFailed);
    // The broken connection is closed: nothing more reaches the PPEKK.
    EXPECT_EQ(GetParam().call(), kConnectionFailed);
    // The dropped request itself was received and recorded; the call after it was refused locally
    // and adds nothing.
    EXPECT_EQ(countRequests(sim.journal(), GetParam().name), 1u);
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(GetParam().call(), 0);
    EXPECT_EQ(countRequests(sim.journal(), GetParam().name), 2u);
}

TEST_P(ConnectedCall, AnswersThePpekksScriptedCode) {
    // Two lines for the same entry are used in order: 253, then 52, and then the unscripted 0.
    SimProcess sim(folder, scripted(GetParam().name + " 253\n"s + GetParam().name + " 52\n"));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(GetParam().call(), 253);
    EXPECT_EQ(GetParam().call(), 52);
    EXPECT_EQ(GetParam().call(), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, ConnectedCall, testing::ValuesIn(kEntryCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinLibrary, CloseIsHarmlessAndTellsThePpekk) {
    EXPECT_EQ(closeFM(), 0);
    EXPECT_EQ(closeFM(), 0);
    SimProcess sim(folder, {});
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(closeFM(), 0);
    EXPECT_EQ(closeFM(), 0);
    // One of the two closes after the open reaches the simulator; the other has no connection to
    // tell it over.
    EXPECT_EQ(countRequests(sim.journal(2), "closeFM"), 1u);
}

// --- Variables and result objects -------------------------------------------------

TEST_F(StandinLibrary, VariablesKeepEveryByte) {
    // The s suffix keeps bytes after a NUL, which a plain literal would cut off. In Z4 the literal
    // is split because the following "e" would otherwise be read as a further hex digit of \xE8.
    // Z5 is 60003 bytes long, so a large value is covered too.
    const std::pair<const char*, std::string> values[] = {
        {"Z0", "a\0b"s},
        {"Z1", "\0"s},
        {"Z2", ""s},
        {"Z3", "1;\0;\0\0;x"s},
        {"Z4", "Ukon\xE8" "enie \x8A\x9E\xBE"s},  // Windows-1250
        {"Z5", std::string(60000, '\0') + "end"},
    };
    SimProcess::Options options;
    for (const auto& [name, bytes] : values) {
        folder.write(name, bytes);
        // Values travel through files because a command-line argument cannot contain a NUL byte.
        options.extraArgs.push_back("--var-file");
        options.extraArgs.push_back(name + "="s + folder.file(name));
    }
    SimProcess sim(folder, options);
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    for (const auto& [name, bytes] : values) {
        const Variable v = readVariable(name);
        EXPECT_EQ(v.code, 0) << name;
        EXPECT_EQ(v.bytes, bytes) << name;
    }
}

TEST_F(StandinLibrary, ReadsTheSimulatorsVariables) {
    SimProcess sim(folder, withVars({"F11=9;8;7;6;5;4"}));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    // A built-in default, a value set by the test, an unknown name and an empty name. The last two
    // must give both the error code and an empty value.
    const std::pair<const char*, Variable> rows[] = {
        {"B51", {0, kB51}},
        {"F11", {0, "9;8;7;6;5;4"}},
        {"X99", {Standin::kUnknownVariable, ""}},
        {"", {Standin::kUnknownVariable, ""}},
    };
    for (const auto& [name, want] : rows) {
        const Variable got = readVariable(name);
        EXPECT_EQ(got.code, want.code) << name;
        EXPECT_EQ(got.bytes, want.bytes) << name;
    }
}

TEST_F(StandinLibrary, UnknownHandlesNeverCrash) {
    int local = 0;
    void* destroyed = createResultObject();
    ASSERT_EQ(destroyResultObject(destroyed), 0);
    // A null pointer, an address the library never handed out, and a handle already destroyed. The
    // library must recognise its own handles rather than trust the pointer.
    for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&local), destroyed}) {
        EXPECT_EQ(getVariableResultObject(1, "B51", handle), Standin::kBadHandle);
        EXPECT_EQ(getResultObjectLength(handle), 0);
        // A bad handle yields an empty string and not null, so a caller may read the result
        // without checking it.
        ASSERT_NE(getResultObjectString(handle), nullptr);
        EXPECT_STREQ(getResultObjectString(handle), "");
        EXPECT_EQ(destroyResultObject(handle), Standin::kBadHandle);
    }
}

TEST_F(StandinLibrary, ResultObjectsAreDistinctAndEmptyAfterAFailedRead) {
    SimProcess sim(folder, scripted("getVariableResultObject 52\n"));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    void* a = createResultObject();
    void* b = createResultObject();
    ASSERT_NE(a, b);
    ASSERT_NE(a, nullptr);
    // The script's only line is used here. The failed read leaves b empty, and the same handle
    // then takes the successful read below, while a stays untouched.
    EXPECT_EQ(getVariableResultObject(1, "B51", b), 52);
    EXPECT_EQ(getResultObjectLength(b), 0);
    EXPECT_EQ(getVariableResultObject(1, "B51", b), 0);
    EXPECT_EQ(std::string(getResultObjectString(b), static_cast<std::size_t>(getResultObjectLength(b))), kB51);
    EXPECT_EQ(getResultObjectLength(a), 0);
    EXPECT_EQ(destroyResultObject(a), 0);
    EXPECT_EQ(destroyResultObject(b), 0);
}

// --- The simulator's own rules -----------------------------------------------------

struct Correction {
    const char* name;
    std::vector<std::string> vars;
    std::string text;
    std::int32_t code;
    // B51 as read back after the call. Code 52 leaves it unchanged, a 253 refusal writes a reason
    // into item 1, and success sets items 0 and 1 to zero.
    std::string b51After;
};

void PrintTo(const Correction& c, std::ostream* os) {
    *os << c.name;
}

class CorrectionRules : public StandinLibrary, public testing::WithParamInterface<Correction> {};

TEST_P(CorrectionRules, AnswerAndUpdateB51) {
    const Correction& c = GetParam();
    SimProcess sim(folder, withVars(c.vars));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(korektaBloku(1, c.text.c_str()), c.code);
    // Reading the variable back shows the simulator's new state, which the code alone does not
    // tell: two refusals with 253 can leave different reasons.
    EXPECT_EQ(readVariable("B51").bytes, c.b51After);
}

// The sixth item of F11 tells that a receipt is open. The open values used in these tests, 2, 34
// and 3, all contain the bit of value 2.
const std::vector<std::string> kReceiptOpen{"F11=0;0;0;0;0;2"};
const std::vector<std::string> kNothingPending{"B51=0;0;0;0"};

// The cases fix the order of the checks: an open receipt gives 52 first, then nothing pending
// gives 253 with 46 in item 1, then bad text gives 253 with 48. An earlier 46 does not count as
// pending, but a 7 does. Accepted text is the current B51 or a real date and time, day first:
// 29022024235959 is 29 February of a leap year, while 31042024120000 names a 31 April. Later items
// survive success: "1;17;15032024101500" becomes "0;0;15032024101500".
INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionRules,
    testing::Values(
        Correction{"ReceiptOpen", kReceiptOpen, kB51, 52, kB51},
        Correction{"ReceiptOpenComesFirst", {"F11=0;0;0;0;0;34", "B51=0;0;0;0"}, "", 52, "0;0;0;0"},
        Correction{"NothingToCorrect", kNothingPending, "0;0;0;0", 253, "0;46;0;0"},
        // Pending as the tool reads B51: item 1 alone tells when item 0 is not set.
        Correction{"CodeWithoutItemZero", {"B51=0;7;0;0"}, "29022024235959", 0, "0;0;0;0"},
        Correction{"RefusedBefore", {"B51=0;46;0;0"}, "29022024235959", 253, "0;46;0;0"},
        Correction{"NothingToCorrectBeforeBadText", kNothingPending, "", 253, "0;46;0;0"},
        Correction{"EmptyText", {}, "", 253, "1;48;0;0"},
        Correction{"NotB51NorDate", {}, "1;0;0", 253, "1;48;0;0"},
        Correction{"ImpossibleDate", {}, "31042024120000", 253, "1;48;0;0"},
        Correction{"ShortB51GrowsToItemOne", {"B51=1"}, "x", 253, "1;48"},
        Correction{"CurrentB51Text", {}, kB51, 0, "0;0;0;0"},
        Correction{"DateTime", {}, "29022024235959", 0, "0;0;0;0"},
        Correction{"OwnB51Text", {"B51=1;17;15032024101500"}, "1;17;15032024101500", 0, "0;0;15032024101500"}),
    [](const auto& info) { return std::string(info.param.name); });

// apply-drop: the PPEKK corrects the document and the connection breaks
// before the reply, so the library sees only the broken connection; sent
// again, the correction finds nothing to correct.
TEST_F(StandinLibrary, AppliedCorrectionWhoseReplyIsLostLooksLikeABrokenConnection) {
    SimProcess sim(folder, scripted("korektaBloku apply-drop\n"));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    // Already zero, so the first correction took effect although its call failed. After a broken
    // connection the code cannot tell this; only reading B51 can.
    EXPECT_EQ(readVariable("B51").bytes, "0;0;0;0");
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), 253);
    EXPECT_EQ(readVariable("B51").bytes, "0;46;0;0");
}

struct ReceiptEnd {
    const char* name;
    std::function<std::int32_t()> call;
};

void PrintTo(const ReceiptEnd& c, std::ostream* os) {
    *os << c.name;
}

class ReceiptEnding : public StandinLibrary, public testing::WithParamInterface<ReceiptEnd> {};

TEST_P(ReceiptEnding, ClosesTheReceiptSoTheCorrectionCanRun) {
    // The sixth item is 3, an open receipt. The seventh is there to show that ending the receipt
    // leaves other items alone.
    SimProcess sim(folder, withVars({"F11=0;0;0;0;0;3;9"}));
    ASSERT_TRUE(sim.isRunning());
    ASSERT_EQ(openFM(sim.host().c_str()), 0);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), 52);
    EXPECT_EQ(GetParam().call(), 0);
    // 3 has become 1: only the bit of value 2 is cleared, and the correction refused with 52 above
    // now succeeds.
    EXPECT_EQ(readVariable("F11").bytes, "0;0;0;0;0;1;9");
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, ReceiptEnding,
                         testing::Values(ReceiptEnd{"destroyParagon", [] { return destroyParagon(1, 0, kDestroyText); }},
                                         ReceiptEnd{"paragonEnd", [] { return paragonEnd(1, 0, 0); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What reached the PPEKK ----------------------------------------------------------

TEST_F(StandinLibrary, JournalRecordsEveryRequestWithItsArguments) {
    // The drop breaks the connection in the middle of the sequence, so the journal shows a second
    // openFM with no closeFM before it.
    SimProcess sim(folder, scripted("korektaBloku drop\n"));
    ASSERT_TRUE(sim.isRunning());
    const std::string host = sim.host();
    ASSERT_EQ(openFM(host.c_str()), 0);
    clearDisplay(-2, 0, " ");
    readVariable("B51");
    // Covers the journal's escaping: the quote is written with a backslash, and the bytes 01 and
    // E8 as \x01 and \xE8.
    korektaBloku(1, "a\"\x01\xE8");
    openFM(host.c_str());
    destroyParagon(1, -3, kDestroyText);
    paragonEnd(32767, -32768, 0);
    closeFM();
    // The read of B51 leaves one entry, because creating, measuring and destroying a result object
    // stay inside the library.
    EXPECT_EQ(sim.journal(8), (std::vector<std::string>{
                                 "openFM \"" + host + "\"",
                                 "clearDisplay -2 0 \" \"",
                                 "getVariableResultObject 1 \"B51\"",
                                 "korektaBloku 1 \"a\\\"\\x01\\xE8\"",
                                 "openFM \"" + host + "\"",
                                 "destroyParagon 1 -3 \"Ukoncenie blocku\"",
                                 "paragonEnd 32767 -32768 0",
                                 "closeFM",
                             }));
}

// --- Replies the library must refuse ---------------------------------------------------

// A one-connection PPEKK that greets properly and then answers the next
// request with the given bytes.
class RawPpekk {
public:
    // Port 0 lets the system pick a free port, which host() then reports. The acceptor listens
    // before the thread starts, so a client may connect as soon as the constructor returns.
    explicit RawPpekk(std::string answer, bool closeAfter)
        : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
          answer_(std::move(answer)),
          closeAfter_(closeAfter),
          thread_([this] { serve(); }) {}
    ~RawPpekk() {
        // clientClosed() may have joined the thread already, and joining it twice would throw.
        if (!thread_.joinable()) return;
        // A connection of our own ends an accept that is still waiting.
        std::error_code ignored;
        asio::ip::tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    std::string host() const { return StandinTest::loopback(acceptor_.local_endpoint().port()); }
    // Waits for the exchange to end; false when the library kept the
    // connection open after the answer.
    bool clientClosed() {
        // The join makes the result final before it is read. It also means this can be called only
        // once.
        thread_.join();
        return clientClosed_;
    }

private:
    void serve() {
        std::error_code ec;
        asio::ip::tcp::socket s = acceptor_.accept(ec);
        if (ec) return;
        // Reads one whole request, a 4-byte length and then that many bytes, and drops it. False
        // means that the peer hung up early or that the length was not acceptable.
        const auto readFrame = [&] {
            char header[4];
            if (asio::read(s, asio::buffer(header), ec) != 4) return false;
            const auto n = Standin::frameBodyLength(header);
            std::string body(n.value_or(0), '\0');
            return n && asio::read(s, asio::buffer(body), ec) == body.size();
        };
        if (!readFrame()) return;
        // Code 0 without a value is a proper greeting reply, so openFM succeeds and the fault lies
        // only in the next answer.
        asio::write(s, asio::buffer(*Standin::encodeReply({0, std::nullopt})), ec);
        // Waits for the next request, so that the bad bytes arrive as its reply and not as
        // leftovers of the greeting.
        if (!readFrame()) return;
        asio::write(s, asio::buffer(answer_), ec);
        // Leaving the function destroys the socket and so closes it; the client then meets the end
        // of the stream in the middle of a reply.
        if (closeAfter_) return;
        // Waits a while for the library to hang up.
        s.non_blocking(true);
        // With the socket non-blocking, a read with no data returns at once, so the loop can keep
        // to its five seconds.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        char byte;
        while (std::chrono::steady_clock::now() < deadline) {
            s.read_some(asio::buffer(&byte, 1), ec);
            // A hang-up can show as an orderly end or as a reset. Other results, such as no data
            // yet, keep the loop waiting.
            if (ec == asio::error::eof || ec == asio::error::connection_reset) {
                clientClosed_ = true;
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::string answer_;
    bool closeAfter_;
    std::atomic<bool> clientClosed_{false};
    // Declared last, so the members that serve() uses are all constructed before the thread
    // starts.
    std::thread thread_;
};

// Lowest byte first: 5 becomes 05 00 00 00. Bytes are pushed one by one, so zeros are kept.
std::string le32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

struct BadReply {
    const char* name;
    std::string bytes;
    // True for replies cut short, where the closed connection tells the library that no more will
    // come. False where the bytes sent already show the fault and the library must hang up by
    // itself.
    bool closeAfter;
};

void PrintTo(const BadReply& c, std::ostream* os) {
    *os << c.name;
}

class MalformedReply : public StandinLibrary, public testing::WithParamInterface<BadReply> {};

TEST_P(MalformedReply, BreaksTheConnection) {
    RawPpekk ppekk(GetParam().bytes, GetParam().closeAfter);
    ASSERT_EQ(openFM(ppekk.host().c_str()), 0);
    EXPECT_EQ(readVariable("B51").code, kConnectionFailed);
    EXPECT_EQ(korektaBloku(1, kB51.c_str()), kConnectionFailed);
    closeFM();
    // When the server closes first it never watches for a hang-up, so there is no result to check.
    if (!GetParam().closeAfter) {
        EXPECT_TRUE(ppekk.clientClosed());
    }
}

// A reply is a length, a 4-byte code and a flag byte, then with flag 1 a 4-byte value length and
// the value. BadFlag has length 5 = 4 + 1 but flag 7. TrailingBytes has 7, two more than its
// fields need. PayloadPastItsFrame has 9 = 4 + 1 + 4 and promises 100 bytes that do not fit.
// SuccessWithoutValue is well formed, but a read that succeeds must carry a value. The truncated
// cases send 2 of 4 header bytes and 2 of 5 body bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReply,
    testing::Values(BadReply{"Oversized", le32(Standin::kMaxFrameBody + 1), false},
                    BadReply{"HugeLength", le32(0xFFFFFFFF) + "xyz", false},
                    BadReply{"BadFlag", le32(5) + le32(0) + "\x07", false},
                    BadReply{"TrailingBytes", le32(7) + le32(0) + "\x00"s + "zz", false},
                    BadReply{"PayloadPastItsFrame", le32(9) + le32(0) + "\x01" + le32(100), false},
                    BadReply{"SuccessWithoutValue", le32(5) + le32(0) + "\x00"s, false},
                    BadReply{"EmptyFrame", le32(0), false},
                    BadReply{"TruncatedHeader", "\x05\x00"s, true},
                    BadReply{"TruncatedBody", le32(5) + "\x00\x00"s, true},
                    BadReply{"Nothing", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
