// korekta's commands on a wrapper over the fake interface table, with the
// fixture's clock behind both the executor and the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "errors/Errors.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "support/WrapperFixture.h"
#include "util/LocalDate.h"

using Zorv::Testing::WrapperFixture;
using namespace std::chrono_literals;

namespace {

// Runs korekta's commands in-process and keeps what they leave behind: standard output, standard
// error, the journal file, the heard events and the calls the fake recorded. A test sets up the
// fake's answers, calls run or runJson, then compares these with exact texts. The wrapper, the
// configuration, the fake and the journal file live as long as the test, so a second run in the
// same test starts from what the first one left. Several tests depend on that, and others undo it
// by hand.
class Cli : public WrapperFixture {
protected:
    Cli() {
        // Every library call that answers a code takes 0.4 ms.
        fm.onCall = [this](const std::string&) { env.advance(400us); };
        resetPpekk();
    }
    // A PPEKK with a pending error 48 in state 1 that answers every call.
    void resetPpekk() {
        // Items are counted from 0: in B51 item 1 is the error code, here 48, and in F11 item 5 is
        // the state, here 1. Expected texts in tests that set neither variable rest on these two
        // values.
        fm.setVariable("B51", {"1;48;0"});
        fm.setVariable("F11", {"0;0;0;0;0;1"});
        // Takes back a lasting failure such as the -10201 of the RecoveryDepthError case. The two
        // config lines do the same for a case that turned localhost off or ran with --host.
        // hostRefusal and libraryMissing are not put back here, so a test that loops over them
        // sets them itself.
        fm.setDefault("openFM", 0);
        config.localhost = true;
        config.host = "127.0.0.1:30000";
    }
    // The callback holds this, and by the time the base class is torn down the Cli part is gone.
    // It is taken off first, so that no library call made during that teardown can run it.
    ~Cli() override { fm.onCall = nullptr; }

    // Both streams are emptied first, so after a call they hold the text of that run alone. The
    // journal file is not emptied: its lines add up over runs until a test removes it.
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        // The wrapper and the journal are handed over as callbacks, not as objects. That lets a
        // missing library show up as an exception at the moment the command asks for the wrapper,
        // and lets a test see that a journal was not even asked for.
        Zorv::CliIo io{out, err,
                       [this] {
                           if (libraryMissing) throw Zorv::LibraryError("Interface library L could not be loaded");
                           return wrapper.get();
                       },
                       env,
                       [this] {
                           // Counted because a missing file alone would not tell a journal that
                           // was never requested from one that was requested and left unwritten.
                           ++journalRequests;
                           return &journal;
                       },
                       nullptr, &events};
        return Zorv::runCli(args, io);
    }
    // The journal's texts, durations taken off.
    std::vector<std::string> journalTexts() const {
        return Zorv::Testing::journalTexts(tmp.read(Zorv::Journal::kFileName));
    }
    // Result-object handles differ from run to run.
    std::string errWithoutHandles() const {
        // Makes an error text that carries a handle fit for exact comparison. The trace needs no
        // such help, since it writes H itself, as TraceWritesHandlesAsH checks.
        return std::regex_replace(err.str(), std::regex("0x[0-9a-fA-F]+"), "H");
    }

    // Runs with --json first: standard output must be one JSON object on
    // one line, and nothing else may be said; it is returned parsed.
    nlohmann::json runJson(std::vector<std::string> args) {
        args.insert(args.begin(), "--json");
        // The return value is taken by the parsed object, so the exit code is left in lastExit for
        // the caller to check afterwards.
        lastExit = run(args);
        const std::string text = out.str();
        // The first line break must also be the last character, which rules out a second line and
        // a missing end of line. For empty output both sides come to npos and this check passes;
        // the parse below then throws and fails the test.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        return nlohmann::json::parse(text);
    }

    std::ostringstream out;
    std::ostringstream err;
    Zorv::Journal journal{tmp.path(), "korekta"};
    int journalRequests = 0;
    // Declared before events, whose callback appends to it, so it is built earlier and destroyed
    // later than the object that uses it.
    std::vector<Zorv::SystemEvent> heard;
    Zorv::SystemEvents events{"korekta", [this](const Zorv::SystemEvent& e) { heard.push_back(e); }};
    bool libraryMissing = false;
    int lastExit = -1;
};

// The start of the error text for an answer of 253: the library's own code, then the PPEKK's code
// 48, which is read from B51 item 1. It stops before the wording of code 48, so tests that use it
// compare only the beginning.
const char* const kWrongText =
    "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\n"
    "Translates to code: 48 - ";

}  // namespace

TEST_F(Cli, TraceComesBeforeTheErrorAndLeavesOutputAndExitCodeAlone) {
    fm.setVariable("B51", {"1;48;0"});
    // One scripted answer. The 253 makes the executor read B51 to learn the PPEKK's code, which is
    // why the trace has a getVariableResultObj call that the command line did not ask for. The
    // error text follows only after that.
    fm.script("korektaBloku", {253});
    EXPECT_EQ(run({"--trace", "fix-error", "T"}), 1);
    EXPECT_EQ(out.str(), "");
    const std::string err = errWithoutHandles();
    const std::string trace =
        "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n"
        "+0 ms  korektaBloku(1,T) -> 253 (0.4 ms)\n"
        "+1 ms  getVariableResultObj(1,B51,H) -> 0 (0.4 ms)\n"
        "+1 ms  PPEKK error code (B51 item 1): 48\n";
    // An ASSERT, because the next line cuts the text at trace.size(), and substr throws when the
    // text is shorter than that.
    ASSERT_EQ(err.substr(0, trace.size()), trace) << err;
    EXPECT_EQ(err.substr(trace.size(), std::string(kWrongText).size()), kWrongText) << err;
}

TEST_F(Cli, WithoutTraceOnlyTheErrorReachesStderr) {
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    EXPECT_EQ(run({"fix-error", "T"}), 1);
    EXPECT_EQ(err.str().substr(0, std::string(kWrongText).size()), kWrongText);
    // "ms" with two spaces after it stands in every trace line expected above and not in the error
    // text, so its absence shows that no trace was written.
    EXPECT_EQ(err.str().find("ms  "), std::string::npos) << err.str();

    // The scripted 253 was used up by the first run, so the same command now gets the fake's
    // normal answer and succeeds. It also shows that the error leaves nothing behind in the
    // wrapper that would spoil the next command.
    EXPECT_EQ(run({"fix-error", "T"}), 0);
    EXPECT_EQ(out.str(), "Corrected\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, TraceEndsWithTheCommand) {
    EXPECT_EQ(run({"--trace", "connect"}), 0);
    EXPECT_EQ(err.str(), "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n");
    err.str("");
    // Called on the wrapper directly, after the command has ended. Standard error must stay empty:
    // a trace still attached would go on writing to the stream of a run that is over. The stream
    // is emptied by hand above because run is not used here.
    wrapper->korektaBloku("T");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, GetVarPrintsTheTextThroughTheExecutor) {
    fm.setVariable("F11", {"0;0;0;0;0;1"});
    EXPECT_EQ(run({"get-var", "F11"}), 0);
    EXPECT_EQ(out.str(), "0;0;0;0;0;1\n");
    // The fake records the call as getVariableResultObject, while the executor's texts say
    // getVariableResultObj. Both spellings occur in these tests and are not interchangeable: the
    // long one goes to script, count and argsOf, the short one stands in traces and errors.
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,F11"}));

    // A code the executor does not take is its error, with the request.
    fm.script("getVariableResultObject", {2});
    EXPECT_EQ(run({"get-var", "Q7"}), 1);
    EXPECT_EQ(errWithoutHandles(),
              "FMInterfaceDLL invalid response code: 2 on request: getVariableResultObj(1,Q7,H)\n");
}

TEST_F(Cli, GetVarNameIsLettersAndDigits) {
    // An empty name, a space, a semicolon, a path and a letter outside ASCII. The last one is
    // refused too, so "letters" means the ASCII ones.
    for (const char* name : {"", "F 11", "F11;B51", "../x", "B\xC3\xA1"}) {
        EXPECT_EQ(run({"get-var", name}), 2) << name;
        EXPECT_NE(err.str().find("a variable name is letters and digits, such as F11"), std::string::npos)
            << err.str();
    }
    EXPECT_EQ(run({"get-var"}), 2);
    // The name is checked before anything is opened, so none of the six runs reaches the PPEKK.
    EXPECT_EQ(fm.count("openFM"), 0u);
}

TEST_F(Cli, UsageErrorsSayWhatIsWrong) {
    struct Row {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{"frobnicate"}, "korekta: unknown command: frobnicate\n"},
        {{"--host", "10.0.0.1:1", "fix", "T"}, "korekta: unknown command: fix\n"},
        {{}, "korekta: A subcommand is required\n"},
        // Text for the PPEKK must fit Windows-1250, and --host is ASCII:
        // full-width digits are other characters, not digits.
        {{"fix-error", "\xD0\x96uk"},
         "korekta: CODE: U+0416 (character 1) has no Windows-1250 form, and the PPEKK takes Windows-1250 text only\n"},
        {{"--host", "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1:31001", "connect"}, "korekta: --host: expected HOST:PORT"},
        {{"--host", "127.0.0.1:\xEF\xBC\x93\xEF\xBC\x91", "connect"}, "korekta: --host: expected HOST:PORT"},
    };
    // Only the start of standard error is compared, since a message may go on after the quoted
    // part. The character the code page lacks is named by its code point and by its place counted
    // from 1: the bytes D0 96 are U+0416, the first character of CODE.
    for (const Row& r : rows) {
        EXPECT_EQ(run(r.args), 2) << r.says;
        EXPECT_EQ(err.str().substr(0, r.says.size()), r.says);
    }
    EXPECT_EQ(fm.count("openFM"), 0u);
    // The second row has a well-formed --host in front of an unknown command. A command line that
    // is not understood must not change the configuration, so the old host is still there.
    EXPECT_EQ(config.host, "127.0.0.1:30000");
}

TEST_F(Cli, HelpNamesTheHostOptionsForm) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("  --host HOST:PORT "), std::string::npos) << out.str();
    // The value of --host is shown by its form, and no option in the help may be left with the
    // bare word TEXT in that place.
    EXPECT_EQ(out.str().find("TEXT"), std::string::npos) << out.str();
}

TEST_F(Cli, SlovakLettersReachThePpekkInWindows1250) {
    // The literal is split after \x8D because the "a" that follows is itself a hexadecimal digit
    // and would be read as part of the escape. The seven UTF-8 bytes become five on the way: C4 8D
    // turns into E8 and C5 A5 into 9D, with "as " unchanged between them.
    EXPECT_EQ(run({"fix-error", "\xC4\x8D" "as \xC5\xA5"}), 0);
    EXPECT_EQ(fm.argsOf("korektaBloku"), (std::vector<std::string>{"1,\xE8" "as \x9D"}));
}

TEST_F(Cli, HostThatCannotBeSavedIsToldAndTheCommandStillSucceeds) {
    // A folder where the file should be: no save can replace it.
    std::filesystem::remove(tmp.file("zorvcfg.ini"));
    std::filesystem::create_directory(tmp.file("zorvcfg.ini"));
    // The typed host is used for this connection whether or not it can be kept, so the exit code
    // stays 0 and standard output is the usual one. The failed save is told on standard error
    // only.
    EXPECT_EQ(run({"--host", "10.0.0.9:31000", "connect"}), 0);
    EXPECT_EQ(out.str(), "Opened\n");
    EXPECT_EQ(err.str(), "korekta: the host was not saved: " + config.filePath() +
                             " could not be written (a read-only file or folder?)\n");
    // Without --host nothing is to be saved, so nothing is said.
    EXPECT_EQ(run({"connect"}), 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, SavedHostIsNotMentioned) {
    EXPECT_EQ(run({"--host", "10.0.0.9:31000", "connect"}), 0);
    EXPECT_EQ(err.str(), "");
    // Read back from the file, because the silence on standard error alone would not prove that
    // the host was written.
    EXPECT_NE(tmp.read("zorvcfg.ini").find("host=10.0.0.9:31000\n"), std::string::npos);
}

TEST_F(Cli, TraceWritesHandlesAsH) {
    fm.setVariable("F11", {"0;0;0;0;0;1"});
    EXPECT_EQ(run({"--trace", "get-var", "F11"}), 0);
    EXPECT_NE(err.str().find("getVariableResultObj(1,F11,H) -> 0"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("0x"), std::string::npos) << err.str();
}

// ---- The support journal

TEST_F(Cli, JournalTellsTheCommandItsEventsAndItsOutcome) {
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    EXPECT_EQ(run({"fix-error", "T"}), 1);
    const std::string error = errWithoutHandles();
    EXPECT_EQ(run({"get-error"}), 0);
    const std::vector<std::string> texts = journalTexts();
    // The first run gives six lines: the command, three calls, the PPEKK's code and the outcome.
    // The second gives four: the command, two calls and the outcome. An ASSERT, because the checks
    // below index into the list.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"fix-error T", "openFM(127.0.0.1:30000) -> 0", "korektaBloku(1,T) -> 253",
                                        "getVariableResultObj(1,B51,H) -> 0", "PPEKK error code (B51 item 1): 48"}));
    // The error's text as stderr has it, its lines joined.
    std::string joined = error.substr(0, error.size() - 1);
    joined.replace(joined.find("\r\n"), 2, " | ");
    EXPECT_EQ(texts[5], "fix-error T -> error: " + joined);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 6, texts.end()),
              (std::vector<std::string>{"get-error", "openFM(127.0.0.1:30000) -> 0",
                                        "getVariableResultObj(1,B51,H) -> 0", "get-error -> ok: 1;48;0"}));
    // The configuration's cfgPass must not appear anywhere in what the two runs wrote, including
    // the calls and the outcomes.
    EXPECT_EQ(tmp.read(Zorv::Journal::kFileName).find(config.cfgPass), std::string::npos);
}

TEST_F(Cli, TraceAndJournalBothHearEveryEvent) {
    EXPECT_EQ(run({"--trace", "connect"}), 0);
    EXPECT_EQ(err.str(), "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n");
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"--trace connect", "openFM(127.0.0.1:30000) -> 0",
                                                        "--trace connect -> ok: Opened"}));
    // journalTexts takes the durations off, so the line is read again with journalLines to see
    // that the 0.4 ms reached the journal as well as the trace.
    const auto lines = Zorv::Testing::journalLines(tmp.read(Zorv::Journal::kFileName));
    EXPECT_EQ(lines[1].text, "openFM(127.0.0.1:30000) -> 0 (0.4 ms)");
}

TEST_F(Cli, NoJournalAsksForNone) {
    EXPECT_EQ(run({"--no-journal", "--trace", "connect"}), 0);
    EXPECT_EQ(out.str(), "Opened\n");
    EXPECT_EQ(err.str(), "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n");
    // Nor do help, the version and usage errors, which reach no PPEKK.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(run({"frobnicate"}), 2);
    // Covers the four runs together. The callback is not called even once, so no journal is opened
    // and then left empty.
    EXPECT_EQ(journalRequests, 0);
    EXPECT_FALSE(tmp.exists(Zorv::Journal::kFileName));
}

TEST_F(Cli, JournalShowsTheCommandLineAsUnderstood) {
    struct Row {
        std::vector<std::string> args;
        std::string line;
    } rows[] = {
        {{"--host", "10.0.0.9:31000", "--trace", "get-var", "F11"}, "--host 10.0.0.9:31000 --trace get-var F11"},
        {{"--trace", "fix-error", "--now"}, "--trace fix-error --now"},
        {{"fix-error", "1;0;0;0 a"}, "fix-error \"1;0;0;0 a\""},
        {{"fix-error", "say \"hi\""}, "fix-error \"say \\\"hi\\\"\""},
        {{"fix-error", "two\nlines"}, "fix-error two | lines"},
    };
    fm.setVariable("F11", {"0;0;0;0;0;1"});
    // The line is built from the parsed arguments. In these rows an argument with a space is put
    // in quotes, a quote inside it gets a backslash, and a line break becomes " | ", so one
    // command remains one journal line.
    for (const Row& r : rows) {
        // front() is the first line of the whole file, so the lines of the row before must be
        // gone. The exit code does not matter here and is not checked.
        std::filesystem::remove(Zorv::Testing::fsPath(tmp.file(Zorv::Journal::kFileName)));
        run(r.args);
        const std::vector<std::string> texts = journalTexts();
        ASSERT_FALSE(texts.empty()) << r.line;
        EXPECT_EQ(texts.front(), r.line);
    }
}

// ---- status

TEST_F(Cli, StatusReadsB51AndF11OverOneConnection) {
    fm.setVariable("B51", {"1;7;0;0"});
    // Item 1 of B51 is 7, so an error is pending and the exit code is 1. That is an answer and not
    // a failure of the command: the text goes to standard output and standard error stays empty.
    EXPECT_EQ(run({"status"}), 1);
    EXPECT_EQ(out.str(), "PPEKK error 7: ned\xC3\xA1 sa pripoji\xC5\xA5 k CHD\xC3\x9A (state 1)\n");
    EXPECT_EQ(err.str(), "");
    // One openFM, then the same five calls for each of the two variables. The result object for
    // B51 is destroyed before the one for F11 is created, so not more than one is alive at a time.
    EXPECT_EQ(fm.entries(), (std::vector<std::string>{"openFM", "createResultObject", "getVariableResultObject",
                                                      "getResultObjectLength", "getResultObjectString",
                                                      "destroyResultObject", "createResultObject",
                                                      "getVariableResultObject", "getResultObjectLength",
                                                      "getResultObjectString", "destroyResultObject"}));
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,B51", "1,F11"}));
}

TEST_F(Cli, StatusWithoutRecoveryStartsNothingAndTheNextCommandRecoversAgain) {
    fm.script("openFM", {-1});
    EXPECT_EQ(run({"status", "--no-recovery"}), 3);
    EXPECT_EQ(out.str(),
              "could not ask the PPEKK: FMInterfaceDLL invalid response code: -1 on request: openFM(127.0.0.1:30000)\n");
    // With recovery an answer of -1 makes the wrapper start the PPEKK's batch. Neither a launch
    // nor the PPEKK entry in the temporary folder may appear here.
    EXPECT_EQ(launches(), 0);
    EXPECT_FALSE(tmp.exists("PPEKK"));

    // Scripted once more, so the first openFM fails and the one after the launch gets the default
    // 0. The same wrapper served the run with --no-recovery, so this launch shows that the option
    // ended with its own command.
    fm.script("openFM", {-1});
    fm.setVariable("B51", {"0;0;0;0"});
    EXPECT_EQ(run({"status"}), 0);
    EXPECT_EQ(out.str(), "no pending error (state 1)\n");
    EXPECT_EQ(launches(), 1);
}

TEST_F(Cli, JournalTellsStatusAndJsonChangesNothingInIt) {
    fm.setVariable("B51", {"1;7;0;0"});
    const std::vector<std::vector<std::string>> commands = {
        {"status"}, {"status", "--no-recovery"}, {"get-error"}, {"get-var", "F11"}, {"fix-error", "T"}, {"connect"}};
    for (const auto& args : commands) {
        std::filesystem::remove(Zorv::Testing::fsPath(tmp.file(Zorv::Journal::kFileName)));
        // Plain first, then with --json, from an emptied file each time. Equal texts mean that
        // --json does not show even in the journal's line for the command itself.
        const int plain = run(args);
        const std::vector<std::string> without = journalTexts();
        std::filesystem::remove(Zorv::Testing::fsPath(tmp.file(Zorv::Journal::kFileName)));
        runJson(args);
        EXPECT_EQ(lastExit, plain) << args.front();
        EXPECT_EQ(journalTexts(), without) << args.front();
    }
    std::filesystem::remove(Zorv::Testing::fsPath(tmp.file(Zorv::Journal::kFileName)));
    // The outcome is written as "ok" although this status exits with 1, because the question was
    // answered.
    run({"status", "--no-recovery"});
    EXPECT_EQ(journalTexts(),
              (std::vector<std::string>{"status --no-recovery", "openFM(127.0.0.1:30000) -> 0",
                                        "getVariableResultObj(1,B51,H) -> 0", "getVariableResultObj(1,F11,H) -> 0",
                                        "status --no-recovery -> ok: PPEKK error 7: ned\xC3\xA1 sa pripoji\xC5\xA5 k "
                                        "CHD\xC3\x9A (state 1)"}));
}

// ---- --json: every command, a success and each kind of failure

namespace {

// One command with the state it starts from. The test calls setup twice, once before the run with
// --json and once before the run without it, since the first run uses up scripted answers.
struct JsonCase {
    const char* what;
    std::function<void(Zorv::Testing::FakeFm&, Zorv::Config&)> setup;
    std::vector<std::string> args;
    int exitCode;
    const char* json;  // what standard output must parse to
};

// The raw strings need the delimiter j because the texts contain a bracket followed by a quote, as
// in "(state 1)", which would end a plain raw string. success and exitCode are separate:
// StatusPending is a success with exit code 1. TcpError scripts -10201 twice because the first one
// is spent on a reconnect, while the status case without recovery needs one. A default of -10201
// has no end, so it runs into the limit of 16 attempts.
const JsonCase kJsonCases[] = {
    {"ConnectOpens", [](auto&, auto&) {}, {"connect"}, 0,
     R"j({"success":true,"command":"connect","host":"127.0.0.1:30000","exitCode":0,"output":"Opened","error":null})j"},
    // "č" is 0xE8 in Windows-1250.
    {"GetErrorSlovakRecord", [](auto& fm, auto&) { fm.setVariable("B51", {"1;7;\xE8"}); }, {"get-error"}, 0,
     R"j({"success":true,"command":"get-error","host":"127.0.0.1:30000","exitCode":0,"output":"1;7;\u010d",
         "record":"1;7;\u010d","error":null})j"},
    {"GetVarQuotesAndControlCharacters", [](auto& fm, auto&) { fm.setVariable("Q1", {"a\"b\\c\x01\x1f\t\r\nd"}); },
     {"get-var", "Q1"}, 0,
     R"j({"success":true,"command":"get-var","host":"127.0.0.1:30000","exitCode":0,
         "output":"a\"b\\c\u0001\u001f\t\r\nd","variable":"Q1","text":"a\"b\\c\u0001\u001f\t\r\nd","error":null})j"},
    {"FixErrorCorrects", [](auto&, auto&) {}, {"--host", "10.0.0.9:31000", "fix-error", "\xC5\xA5"}, 0,
     R"j({"success":true,"command":"fix-error","host":"10.0.0.9:31000","exitCode":0,"output":"Corrected",
         "error":null})j"},
    {"StatusPending", [](auto& fm, auto&) { fm.setVariable("B51", {"1;7;0;0"}); }, {"status"}, 1,
     R"j({"success":true,"command":"status","host":"127.0.0.1:30000","exitCode":1,
         "output":"PPEKK error 7: ned\u00e1 sa pripoji\u0165 k CHD\u00da (state 1)","record":"1;7;0;0",
         "ppekkCode":7,"ppekkCodeText":"ned\u00e1 sa pripoji\u0165 k CHD\u00da","state":1,"pending":true,
         "error":null})j"},
    {"StatusNothingPending", [](auto& fm, auto&) { fm.setVariable("B51", {"0;0;0;0"}); }, {"status"}, 0,
     R"j({"success":true,"command":"status","host":"127.0.0.1:30000","exitCode":0,
         "output":"no pending error (state 1)","record":"0;0;0;0","ppekkCode":0,"ppekkCodeText":null,"state":1,
         "pending":false,"error":null})j"},
    {"PPEKSpecificError", [](auto& fm, auto&) { fm.script("korektaBloku", {253}); }, {"fix-error", "T"}, 1,
     R"j({"success":false,"command":"fix-error","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"PPEKSpecificError","responseCode":253,"ppekkCode":48,
         "ppekkCodeText":"parameter k oprave z\u00e1pisu je nespr\u00e1vny",
         "text":"FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\nTranslates to code: 48 - parameter k oprave z\u00e1pisu je nespr\u00e1vny"}})j"},
    {"InvalidStateError", [](auto& fm, auto&) { fm.script("korektaBloku", {52}); }, {"fix-error", "T"}, 1,
     R"j({"success":false,"command":"fix-error","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"InvalidStateError","responseCode":52,"ppekkCode":null,"ppekkCodeText":null,
         "text":"PPEK Invalid state: S1\r\nFunction call: korektaBloku(1,T)\r\nWhich supports only following states:\r\n"}})j"},
    {"TcpError", [](auto& fm, auto&) { fm.script("korektaBloku", {-10201, -10201}); }, {"fix-error", "T"}, 1,
     R"j({"success":false,"command":"fix-error","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"TcpError","responseCode":-10201,"ppekkCode":null,"ppekkCodeText":null,
         "text":"KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): FMInterfaceDLL invalid response code: -10201 on request: korektaBloku(1,T)"}})j"},
    {"EKasaSpecificError", [](auto& fm, auto&) { fm.script("korektaBloku", {150}); }, {"fix-error", "T"}, 1,
     R"j({"success":false,"command":"fix-error","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"EKasaSpecificError","responseCode":150,"ppekkCode":null,"ppekkCodeText":null,
         "text":"FMInterfaceDLL invalid response code: 150 on request: korektaBloku(1,T)"}})j"},
    {"InvalidResponseError", [](auto& fm, auto&) { fm.script("openFM", {7}); }, {"connect"}, 1,
     R"j({"success":false,"command":"connect","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"InvalidResponseError","responseCode":7,"ppekkCode":null,"ppekkCodeText":null,
         "text":"FMInterfaceDLL invalid response code: 7 on request: openFM(127.0.0.1:30000)"}})j"},
    {"BatError",
     [](auto& fm, auto& config) {
         // With localhost on, -1 from openFM leads to a launched batch. With it off the batch
         // cannot be opened and the error is BatError, which has no library code to report, so
         // responseCode is null. resetPpekk turns localhost on again for the next case.
         config.localhost = false;
         fm.script("openFM", {-1});
     },
     {"connect"}, 1,
     R"j({"success":false,"command":"connect","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"BatError","responseCode":null,"ppekkCode":null,"ppekkCodeText":null,
         "text":"Can't open ZORV PPEKK bat"}})j"},
    {"RecoveryDepthError", [](auto& fm, auto&) { fm.setDefault("openFM", -10201); }, {"connect"}, 1,
     R"j({"success":false,"command":"connect","host":"127.0.0.1:30000","exitCode":1,"output":null,
         "error":{"class":"RecoveryDepthError","responseCode":null,"ppekkCode":null,"ppekkCodeText":null,
         "text":"FMInterfaceDLL recovery stopped after 16 nested attempts on request: openFM(127.0.0.1:30000)"}})j"},
    // An item that is not a number, with a quote and a control character
    // in the error's own text.
    {"ConversionError", [](auto& fm, auto&) { fm.setVariable("B51", {"1;x\"\x01;0"}); }, {"status"}, 3,
     R"j({"success":false,"command":"status","host":"127.0.0.1:30000","exitCode":3,
         "output":"B51 item 1 is not a number: Cannot convert 'x\"?' to '$i' (state 1)","record":"1;x\"\u0001;0",
         "ppekkCode":null,"ppekkCodeText":null,"state":1,"pending":null,
         "error":{"class":"ConversionError","responseCode":null,"ppekkCode":null,"ppekkCodeText":null,
         "text":"Cannot convert 'x\"\u0001' to '$i'"}})j"},
    {"RangeError", [](auto& fm, auto&) { fm.setVariable("F11", {"0;0"}); }, {"status"}, 3,
     R"j({"success":false,"command":"status","host":"127.0.0.1:30000","exitCode":3,
         "output":"F11 item 5 is not a number: Function F11 did not return anything at index 5","record":"1;48;0",
         "ppekkCode":null,"ppekkCodeText":null,"state":null,"pending":null,
         "error":{"class":"RangeError","responseCode":null,"ppekkCode":null,"ppekkCodeText":null,
         "text":"Function F11 did not return anything at index 5"}})j"},
    {"StatusTcpErrorWithoutRecovery", [](auto& fm, auto&) { fm.script("openFM", {-10201}); },
     {"status", "--no-recovery"}, 3,
     R"j({"success":false,"command":"status","host":"127.0.0.1:30000","exitCode":3,
         "output":"could not ask the PPEKK: KX9100 is unable to communicate with ZORV PPEK | Error Details(TCP): FMInterfaceDLL invalid response code: -10201 on request: openFM(127.0.0.1:30000)",
         "record":null,"ppekkCode":null,"ppekkCodeText":null,"state":null,"pending":null,
         "error":{"class":"TcpError","responseCode":-10201,"ppekkCode":null,"ppekkCodeText":null,
         "text":"KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): FMInterfaceDLL invalid response code: -10201 on request: openFM(127.0.0.1:30000)"}})j"},
};

}  // namespace

TEST_F(Cli, JsonIsOneObjectAndTheExitCodeIsTheSameWithoutIt) {
    for (const JsonCase& c : kJsonCases) {
        SCOPED_TRACE(c.what);
        // The cases share one wrapper and one configuration, so the starting state is put back
        // before setup adds its own change. In the opposite order the reset would wipe out what
        // the case had just set.
        resetPpekk();
        c.setup(fm, config);
        const nlohmann::json got = runJson(c.args);
        EXPECT_EQ(got, nlohmann::json::parse(c.json)) << got.dump();
        EXPECT_EQ(lastExit, c.exitCode);
        // Nothing a script must parse goes to standard error.
        EXPECT_EQ(err.str(), "");

        // The same without --json: the exit code, and the output or the
        // error's text as plain lines.
        resetPpekk();
        c.setup(fm, config);
        EXPECT_EQ(run(c.args), c.exitCode);
        // A command that has an output prints it on standard output, and its error is then not
        // printed separately. The status failures are such cases: both members are filled, yet
        // standard error must be empty. Only when output is null is the error's text expected
        // there, with its CR LF kept.
        const std::string output = got["output"].is_null() ? "" : got["output"].get<std::string>() + "\n";
        const std::string error = got["output"].is_null() && !got["error"].is_null()
                                      ? got["error"]["text"].get<std::string>() + "\n"
                                      : "";
        EXPECT_EQ(out.str(), output);
        EXPECT_EQ(err.str(), error);
    }
}

TEST_F(Cli, JsonWhenTheLibraryIsMissing) {
    libraryMissing = true;
    // Each inner list is a pair that begins with a string, so nlohmann::json builds an object from
    // it and not an array.
    const nlohmann::json error = {{"class", "LibraryError"},
                                  {"responseCode", nullptr},
                                  {"ppekkCode", nullptr},
                                  {"ppekkCodeText", nullptr},
                                  {"text", "Interface library L could not be loaded"}};
    nlohmann::json got = runJson({"status"});
    // status has an exit code of its own for a missing library, 4, and tells it as its output.
    // get-error below treats the same exception as an ordinary error: exit code 1 and a null
    // output.
    EXPECT_EQ(lastExit, 4);
    EXPECT_EQ(got, (nlohmann::json{{"success", false},
                                   {"command", "status"},
                                   {"host", nullptr},
                                   {"exitCode", 4},
                                   {"output", "could not load the interface library: Interface library L could not "
                                              "be loaded"},
                                   {"record", nullptr},
                                   {"ppekkCode", nullptr},
                                   {"ppekkCodeText", nullptr},
                                   {"state", nullptr},
                                   {"pending", nullptr},
                                   {"error", error}}));
    // Without a wrapper the host is known only if it was typed, so it is null in the object above
    // and filled here.
    got = runJson({"--host", "10.0.0.9:31000", "get-error"});
    EXPECT_EQ(lastExit, 1);
    EXPECT_EQ(got, (nlohmann::json{{"success", false},
                                   {"command", "get-error"},
                                   {"host", "10.0.0.9:31000"},
                                   {"exitCode", 1},
                                   {"output", nullptr},
                                   {"record", nullptr},
                                   {"error", error}}));
    EXPECT_EQ(run({"status"}), 4);
    EXPECT_EQ(out.str(), "could not load the interface library: Interface library L could not be loaded\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, UsageErrorsExitTwoWithAndWithoutJson) {
    struct Row {
        std::vector<std::string> args;
        const char* command;  // null: none was understood
        std::string problem;
    } rows[] = {
        {{"frobnicate"}, nullptr, "unknown command: frobnicate"},
        {{}, nullptr, "A subcommand is required"},
        {{"status", "--now"}, "status", "The following argument was not expected: --now"},
        {{"get-var", "F 11"}, "get-var", "NAME: a variable name is letters and digits, such as F11"},
        {{"--host", "nowhere", "status"}, "status", "--host: expected HOST:PORT"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.problem);
        EXPECT_EQ(run(r.args), 2);
        EXPECT_EQ(out.str(), "");
        // rfind with position 0 can match at the very beginning only, so this is a test for a
        // prefix. Standard error puts "korekta: " in front of the problem; the text in the JSON
        // object further down has no such prefix.
        EXPECT_EQ(err.str().rfind("korekta: " + r.problem, 0), 0u) << err.str();

        const nlohmann::json got = runJson(r.args);
        EXPECT_EQ(lastExit, 2);
        EXPECT_EQ(got["success"], false);
        // The command is named as soon as it was recognised, even if its arguments are wrong. For
        // an unknown word or an empty command line it is null.
        EXPECT_EQ(got["command"], r.command ? nlohmann::json(r.command) : nlohmann::json(nullptr));
        EXPECT_EQ(got["host"], nullptr);
        EXPECT_EQ(got["exitCode"], 2);
        EXPECT_EQ(got["error"]["class"], "UsageError");
        EXPECT_EQ(got["error"]["text"].get<std::string>().rfind(r.problem, 0), 0u) << got.dump();
    }
    // Ten runs, five with --json and five without, and none of them got as far as the PPEKK or the
    // journal.
    EXPECT_EQ(fm.count("openFM"), 0u);
    EXPECT_EQ(journalRequests, 0);
}

TEST_F(Cli, HelpTellsTheExitCodesAndStatus) {
    EXPECT_EQ(run({"--help"}), 0);
    // The phrases are searched for literally, so besides another wording, a line break placed
    // inside one of them in the help fails the test too.
    for (const char* said : {"status", "--json", "--no-recovery", "0 when no error is pending, 1 when one is, 3 when",
                             "4 when the interface library"}) {
        EXPECT_NE(out.str().find(said), std::string::npos) << said << "\n" << out.str();
    }
}

// ---- Options wherever they are typed

namespace {

// `args` with `option` put at each place it may stand: first, right after
// the command (when there is one), and last.
std::vector<std::vector<std::string>> everyPlace(const std::vector<std::string>& args, const std::string& option) {
    std::vector<std::vector<std::string>> placed;
    const auto command = std::find_if(args.begin(), args.end(), [](const std::string& a) {
        return a == "connect" || a == "get-error" || a == "get-var" || a == "fix-error" || a == "status";
    });
    // For --host H get-var F11 the command has index 2, which gives the places 0, 3 and 4 and does
    // not part --host from its value. Without a known command the search ends at args.size(), and
    // min brings the sum back to that size, so the last place is simply used twice.
    const std::size_t afterCommand = std::min(static_cast<std::size_t>(command - args.begin()) + 1, args.size());
    for (std::size_t at : {std::size_t{0}, afterCommand, args.size()}) {
        // Each insertion is made in a fresh copy. Inserting into the same list again would shift
        // the places worked out above and add the option a second time.
        std::vector<std::string> with = args;
        with.insert(with.begin() + static_cast<std::ptrdiff_t>(at), option);
        placed.push_back(with);
    }
    return placed;
}

}  // namespace

TEST_F(Cli, JsonWhereverItStandsGivesTheSameOneObject) {
    const std::vector<std::vector<std::string>> commands = {
        {"connect"},
        {"get-error"},
        {"--host", "10.0.0.9:31000", "get-var", "F11"},
        {"fix-error", "T"},
        {"fix-error", "--now"},
        {"status"},
        {"status", "--no-recovery"},
        // Failures, and usage errors.
        {"get-var", "F 11"},
        {"status", "--now"},
        {"frobnicate"},
    };
    for (const auto& args : commands) {
        resetPpekk();
        // The exit code without --json is the measure for the three placements, so the list needs
        // no codes of its own.
        const int plain = run(args);
        std::optional<nlohmann::json> first;
        for (const auto& placed : everyPlace(args, "--json")) {
            SCOPED_TRACE(::testing::PrintToString(placed));
            // Needed before each placement, because the row with --host leaves its host in the
            // configuration and the objects compared below include the host.
            resetPpekk();
            EXPECT_EQ(run(placed), plain);
            EXPECT_EQ(err.str(), "");
            const std::string text = out.str();
            ASSERT_EQ(text.find('\n'), text.size() - 1) << text;
            const nlohmann::json got = nlohmann::json::parse(text);
            EXPECT_EQ(got["exitCode"], plain);
            // The object of the first placement becomes the pattern, and the later ones must equal
            // it in full, error text included.
            if (!first) first = got;
            EXPECT_EQ(got, *first);
        }
    }
}

TEST_F(Cli, OptionsOfKorektaAreTakenAfterTheCommandToo) {
    fm.script("openFM", {-1});
    // Every option is seen to work from behind the command: the typed host reaches openFM, the
    // trace line is written, and --no-recovery leaves the -1 without a launch.
    EXPECT_EQ(run({"status", "--no-recovery", "--trace", "--host", "10.0.0.9:31000"}), 3);
    EXPECT_EQ(fm.argsOf("openFM"), (std::vector<std::string>{"10.0.0.9:31000"}));
    EXPECT_EQ(err.str(), "+0 ms  openFM(10.0.0.9:31000) -> -1 (0.4 ms)\n");
    EXPECT_EQ(launches(), 0);
}

// An option that takes a value never takes the next option as it: the
// command line is not understood, and --json still gives its object.
TEST_F(Cli, AnOptionNeedingAValueNeverTakesTheNextOption) {
    struct Row {
        std::vector<std::string> args;
        const char* command;  // null: none named
        std::string problem;
    } rows[] = {
        {{"--host", "--json", "status"}, "status", "--host needs a value: HOST:PORT"},
        {{"status", "--host", "--no-recovery", "--json"}, "status", "--host needs a value: HOST:PORT"},
        {{"--json", "get-error", "--host"}, "get-error", "--host needs a value: HOST:PORT"},
        {{"--timeout", "--json", "status"}, "status", "--timeout needs a value: SECONDS"},
        {{"--json", "--timeout", "-1", "status"}, "status", "--timeout needs a value: SECONDS"},
        {{"--json", "--host"}, nullptr, "--host needs a value: HOST:PORT"},
    };
    // The word after --host or --timeout is not taken as its value if it looks like an option.
    // That includes "-1", which is therefore a missing value and not a number out of range. --json
    // counts even when it stands exactly where the value was expected, so the error is still given
    // as an object.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.problem);
        lastExit = run(r.args);
        EXPECT_EQ(lastExit, 2);
        EXPECT_EQ(err.str(), "");
        const nlohmann::json got = nlohmann::json::parse(out.str());
        EXPECT_EQ(got["command"], r.command ? nlohmann::json(r.command) : nlohmann::json(nullptr));
        EXPECT_EQ(got["exitCode"], 2);
        EXPECT_EQ(got["error"]["class"], "UsageError");
        EXPECT_EQ(got["error"]["text"], r.problem);
    }
    // Without --json the same, as text.
    EXPECT_EQ(run({"--host", "--trace", "connect"}), 2);
    EXPECT_EQ(err.str().rfind("korekta: --host needs a value: HOST:PORT\nusage: korekta ", 0), 0u) << err.str();
    EXPECT_EQ(fm.count("openFM"), 0u);
    EXPECT_EQ(config.host, "127.0.0.1:30000");
}

TEST_F(Cli, HelpAndVersionAreOneObjectWithJson) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"status", "--help"}}) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(run(args), 0);
        const std::string text = out.str();
        for (const auto& placed : everyPlace(args, "--json")) {
            EXPECT_EQ(run(placed), 0);
            EXPECT_EQ(err.str(), "");
            const nlohmann::json got = nlohmann::json::parse(out.str());
            EXPECT_EQ(got["success"], true);
            EXPECT_EQ(got["exitCode"], 0);
            // output is exactly what the plain run printed, however it ends. The commands' own
            // outputs differ in this: "Opened" stands in the object without the line break that
            // the plain run adds.
            EXPECT_EQ(got["output"], text);
            EXPECT_EQ(got["error"], nullptr);
        }
    }
    EXPECT_EQ(run({"--json", "--version"}), 0);
    EXPECT_EQ(nlohmann::json::parse(out.str())["output"].get<std::string>().rfind("korekta ", 0), 0u);
    // --version names no command, so command is null although the run succeeded.
    EXPECT_EQ(nlohmann::json::parse(out.str())["command"], nullptr);
}

TEST_F(Cli, TimeoutTakesWholeSecondsFromOneToADay) {
    // The two values just outside the range, a fraction and a word. A day is 24 x 60 x 60 = 86400
    // seconds, and that upper limit itself is accepted below.
    for (const char* bad : {"0", "86401", "2.5", "two"}) {
        EXPECT_EQ(run({"--timeout", bad, "status"}), 2) << bad;
        EXPECT_EQ(err.str().rfind("korekta: --timeout", 0), 0u) << err.str();
    }
    EXPECT_EQ(fm.count("openFM"), 0u);
    // Honoured by korekta's watchdog only; here it changes nothing.
    EXPECT_EQ(run({"--timeout", "86400", "connect"}), 0);
    // The four refused runs wrote no journal, so the first line belongs to this command. The
    // option was typed before connect and is written after it, because the line comes from the
    // parsed arguments and not from the typed order.
    EXPECT_EQ(journalTexts().front(), "connect --timeout 86400");
}

// ---- --no-recovery with every command

TEST_F(Cli, NoRecoveryStartsReconnectsAndDestroysNothingForAnyCommand) {
    const std::vector<std::vector<std::string>> commands = {
        {"connect"}, {"get-error"}, {"get-var", "F11"}, {"fix-error", "T"}, {"fix-error", "--now"}};
    // Each time from a PPEKK that answers, but for what `breaks`.
    const auto runBroken = [&](const std::vector<std::string>& args, const char* entry, std::int32_t code) {
        resetPpekk();
        for (const char* e : {"openFM", "getVariableResultObject", "korektaBloku"}) fm.setDefault(e, 0);
        fm.setDefault(entry, code);
        fm.calls.clear();
        std::vector<std::string> without = args;
        without.push_back("--no-recovery");
        return run(without);
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        // False for connect alone, which makes no further call after openFM. A failure of the
        // later call therefore does not touch it, and it exits with 0 where the other commands
        // exit with 1.
        const bool reads = args.front() != "connect";
        // A PPEKK that does not answer: no batch.
        EXPECT_EQ(runBroken(args, "openFM", -1), 1);
        EXPECT_EQ(fm.count("openFM"), 1u);
        EXPECT_NE(err.str().find("invalid response code: -1 on request: openFM(127.0.0.1:30000)"), std::string::npos)
            << err.str();
        // A broken connection: no reconnect.
        const char* call = args.front() == "fix-error" ? "korektaBloku" : "getVariableResultObject";
        EXPECT_EQ(runBroken(args, call, -10201), reads ? 1 : 0);
        // Exactly one openFM shows that the broken connection was reported as it was and not
        // opened again.
        EXPECT_EQ(fm.count("openFM"), 1u);
        // A state that blocks the call: no receipt destroyed.
        fm.setVariable("F11", {"0;0;0;0;0;3"});
        EXPECT_EQ(runBroken(args, call, 52), reads ? 1 : 0);
        EXPECT_EQ(fm.count("destroyParagon"), 0u);
        EXPECT_EQ(fm.count("openFM"), 1u);
    }
    // Checked after all the commands, so one launch by any of the runs would show here.
    EXPECT_EQ(launches(), 0);
    EXPECT_FALSE(tmp.exists("PPEKK"));
}

TEST_F(Cli, NoRecoveryWithFixErrorAgainstAPpekkThatDoesNotAnswerStartsNoBatch) {
    // A default, so the PPEKK remains silent for both runs. The second one launches the batch,
    // meets -1 again and still exits with 1; the difference the option makes is the launch.
    fm.setDefault("openFM", -1);
    EXPECT_EQ(run({"--no-recovery", "fix-error", "--now"}), 1);
    EXPECT_EQ(launches(), 0);
    EXPECT_FALSE(tmp.exists("PPEKK"));
    EXPECT_EQ(fm.count("korektaBloku"), 0u);
    // Typed first, the option is written after the command and its own arguments. This is read
    // before the second run, though front() would give the first run's line in any case.
    EXPECT_EQ(journalTexts().front().rfind("fix-error --now --no-recovery", 0), 0u);
    // Without it the same PPEKK is started.
    EXPECT_EQ(run({"fix-error", "--now"}), 1);
    EXPECT_EQ(launches(), 1);
}

// ---- A refused value of zorvcfg.ini

TEST_F(Cli, AHostThatTheConfigurationRefusedIsNeverUsed) {
    // The & and > in this text have a meaning of their own on a Windows command line. It stands in
    // the configuration together with a refusal, and the test requires that no openFM is made with
    // it.
    const std::string hostile = "127.0.0.1&echo INJECTED>injected.txt&rem :9";
    const std::vector<std::vector<std::string>> commands = {
        {"connect"}, {"get-error"}, {"get-var", "F11"}, {"fix-error", "T"}, {"status"}, {"status", "--no-recovery"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        // The refusal is set again in every round because resetPpekk puts back the host but not
        // hostRefusal.
        resetPpekk();
        config.host = hostile;
        config.hostRefusal = config.filePath() + ": [TCP] host \"...\" is refused: expected HOST:PORT";
        const nlohmann::json got = runJson(args);
        // One exit code for all six command lines. status keeps to it as well, instead of the 3 it
        // gives when the PPEKK cannot be asked or the 4 for a missing library.
        EXPECT_EQ(lastExit, 6);
        EXPECT_EQ(got["success"], false);
        // A refused host is not reported as the host. It is described only in the error's text.
        EXPECT_EQ(got["host"], nullptr);
        EXPECT_EQ(got["error"]["class"], "ConfigValueError");
        EXPECT_EQ(got["error"]["text"], config.hostRefusal);
        EXPECT_EQ(fm.count("openFM"), 0u);
        EXPECT_EQ(run(args), 6);
        // status gives its answer on standard output even when it fails, while the other commands
        // put the error on standard error.
        const std::string shown = args.front() == "status" ? out.str() : err.str();
        EXPECT_NE(shown.find(config.hostRefusal), std::string::npos) << shown;
        EXPECT_NE(journalTexts().back().find(config.hostRefusal), std::string::npos);
    }
    EXPECT_EQ(fm.count("openFM"), 0u);
    // --host replaces it, and is used.
    EXPECT_EQ(run({"--host", "10.0.0.9:31000", "connect"}), 0);
    EXPECT_EQ(fm.argsOf("openFM"), (std::vector<std::string>{"10.0.0.9:31000"}));
    // The typed host also clears the refusal, so later commands on the same configuration are no
    // longer stopped by it.
    EXPECT_TRUE(config.hostRefusal.empty());
}

// status's line is one line whatever the refusal's text holds (a folder's
// name may hold a line break).
TEST_F(Cli, StatusTellsARefusedHostOnOneLine) {
    config.host = "x";
    config.hostRefusal = "/tmp/a\nb/zorvcfg.ini: [TCP] host \"x\" is refused";
    // The line break in the folder's name comes out as " | ", the same joining that the journal
    // uses.
    EXPECT_EQ(run({"status"}), 6);
    EXPECT_EQ(out.str(), "could not ask the PPEKK: /tmp/a | b/zorvcfg.ini: [TCP] host \"x\" is refused\n");
    EXPECT_EQ(fm.count("openFM"), 0u);
}

// ---- Events for the system's log

TEST_F(Cli, CorrectionsAndAPpekkOrLibraryOutOfReachAreEventsForMonitoring) {
    // A case and the events expected from it: 1000 for a correction made, 1001 for one the PPEKK
    // refused, 1002 for a PPEKK that does not answer and 1003 for a missing library. An empty list
    // of ids means that the command must stay silent.
    struct Row {
        const char* what;
        std::function<void(Zorv::Testing::FakeFm&, bool& libraryMissing)> setup;
        std::vector<std::string> args;
        std::vector<std::uint32_t> ids;
        std::string lastInsert;  // of the event, when there is one
    } rows[] = {
        {"corrected", [](auto&, auto&) {}, {"fix-error", "T"}, {1000}, "127.0.0.1:30000"},
        {"the PPEKK refused", [](auto& fm, auto&) { fm.script("korektaBloku", {253}); }, {"fix-error", "T"}, {1001},
         "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\nTranslates to code: 48 - "
         "parameter k oprave z\xC3\xA1pisu je nespr\xC3\xA1vny"},
        {"not answering", [](auto& fm, auto&) { fm.script("openFM", {-1}); }, {"status", "--no-recovery"}, {1002},
         "FMInterfaceDLL invalid response code: -1 on request: openFM(127.0.0.1:30000)"},
        {"library missing", [](auto&, bool& missing) { missing = true; }, {"get-error"}, {1003},
         "Interface library L could not be loaded"},
        {"an error pending is no failure", [](auto&, auto&) {}, {"status"}, {}, ""},
        {"a read", [](auto&, auto&) {}, {"get-var", "F11"}, {}, ""},
        {"a usage error", [](auto&, auto&) {}, {"fix-error"}, {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Leaves error 48 pending, so the plain status row exits with 1 and must still send no
        // event. libraryMissing is not part of this reset and is turned off separately, or the
        // rows after the one for the missing library would fail to get a wrapper.
        resetPpekk();
        libraryMissing = false;
        heard.clear();
        r.setup(fm, libraryMissing);
        run(r.args);
        std::vector<std::uint32_t> ids;
        for (const auto& e : heard) ids.push_back(e.id);
        EXPECT_EQ(ids, r.ids);
        // back() on an empty vector is undefined. When an event is missing, the comparison of the
        // ids has already reported it.
        if (!heard.empty()) {
            EXPECT_EQ(heard.back().inserts.back(), r.lastInsert);
        }
    }
    // --now: the date it sent.
    heard.clear();
    // The run itself moves the clock on by 0.4 ms for a call. Starting on a whole second keeps
    // that within the same second, so the text made from env.now() after the run still equals the
    // one that was sent.
    env.setNow(std::chrono::system_clock::time_point(std::chrono::seconds(1'614'953'229)));
    EXPECT_EQ(run({"fix-error", "--now"}), 0);
    // An ASSERT, since the next line reads the event by index. The date is its second insert.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].inserts[1], Zorv::localDateText(env.now()));
}
