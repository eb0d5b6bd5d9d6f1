// korekta's commands on a wrapper over the fake interface table, with the
// fixture's clock behind both the executor and the trace.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Cli.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "support/WrapperFixture.h"

using Zorv::Testing::WrapperFixture;

namespace {

class Cli : public WrapperFixture {
protected:
    Cli() {
        // Every library call that answers a code takes 0.4 ms.
        fm.onCall = [this](const std::string&) { env.clock += 4000; };
    }
    ~Cli() override { fm.onCall = nullptr; }

    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        Zorv::CliIo io{out, err, [this] { return wrapper.get(); }, env,
                       [this] {
                           ++journalRequests;
                           return &journal;
                       }};
        return Zorv::runCli(args, io);
    }
    // The journal's texts, durations taken off.
    std::vector<std::string> journalTexts() const {
        return Zorv::Testing::journalTexts(tmp.read(Zorv::Journal::kFileName));
    }
    // Result-object handles differ from run to run.
    std::string errWithoutHandles() const {
        return std::regex_replace(err.str(), std::regex("0x[0-9a-fA-F]+"), "H");
    }

    std::ostringstream out;
    std::ostringstream err;
    Zorv::Journal journal{tmp.path(), "korekta"};
    int journalRequests = 0;
};

const char* const kWrongText =
    "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\n"
    "Translates to code: 48 - ";

}  // namespace

TEST_F(Cli, TraceComesBeforeTheErrorAndLeavesOutputAndExitCodeAlone) {
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    EXPECT_EQ(run({"--trace", "fix-error", "T"}), 1);
    EXPECT_EQ(out.str(), "");
    const std::string err = errWithoutHandles();
    const std::string trace =
        "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n"
        "+0 ms  korektaBloku(1,T) -> 253 (0.4 ms)\n"
        "+1 ms  getVariableResultObj(1,B51,H) -> 0 (0.4 ms)\n"
        "+1 ms  PPEKK error code (B51 item 1): 48\n";
    ASSERT_EQ(err.substr(0, trace.size()), trace) << err;
    EXPECT_EQ(err.substr(trace.size(), std::string(kWrongText).size()), kWrongText) << err;
}

TEST_F(Cli, WithoutTraceOnlyTheErrorReachesStderr) {
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    EXPECT_EQ(run({"fix-error", "T"}), 1);
    EXPECT_EQ(err.str().substr(0, std::string(kWrongText).size()), kWrongText);
    EXPECT_EQ(err.str().find("ms  "), std::string::npos) << err.str();

    EXPECT_EQ(run({"fix-error", "T"}), 0);
    EXPECT_EQ(out.str(), "Corrected\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, TraceEndsWithTheCommand) {
    EXPECT_EQ(run({"--trace", "connect"}), 0);
    EXPECT_EQ(err.str(), "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n");
    err.str("");
    wrapper->korektaBloku("T");
    EXPECT_EQ(err.str(), "");
}

TEST_F(Cli, GetVarPrintsTheTextThroughTheExecutor) {
    fm.setVariable("F11", {"0;0;0;0;0;1"});
    EXPECT_EQ(run({"get-var", "F11"}), 0);
    EXPECT_EQ(out.str(), "0;0;0;0;0;1\n");
    EXPECT_EQ(fm.argsOf("getVariableResultObject"), (std::vector<std::string>{"1,F11"}));

    // A code the executor does not take is its error, with the request.
    fm.script("getVariableResultObject", {2});
    EXPECT_EQ(run({"get-var", "Q7"}), 1);
    EXPECT_EQ(errWithoutHandles(),
              "FMInterfaceDLL invalid response code: 2 on request: getVariableResultObj(1,Q7,H)\n");
}

TEST_F(Cli, GetVarNameIsLettersAndDigits) {
    for (const char* name : {"", "F 11", "F11;B51", "../x", "B\xC3\xA1"}) {
        EXPECT_EQ(run({"get-var", name}), 2) << name;
        EXPECT_NE(err.str().find("a variable name is letters and digits, such as F11"), std::string::npos)
            << err.str();
    }
    EXPECT_EQ(run({"get-var"}), 2);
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
    for (const Row& r : rows) {
        EXPECT_EQ(run(r.args), 2) << r.says;
        EXPECT_EQ(err.str().substr(0, r.says.size()), r.says);
    }
    EXPECT_EQ(fm.count("openFM"), 0u);
    EXPECT_EQ(config.host, "127.0.0.1:30000");
}

TEST_F(Cli, HelpNamesTheHostOptionsForm) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("  --host HOST:PORT "), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("TEXT"), std::string::npos) << out.str();
}

TEST_F(Cli, SlovakLettersReachThePpekkInWindows1250) {
    EXPECT_EQ(run({"fix-error", "\xC4\x8D" "as \xC5\xA5"}), 0);
    EXPECT_EQ(fm.argsOf("korektaBloku"), (std::vector<std::string>{"1,\xE8" "as \x9D"}));
}

TEST_F(Cli, HostThatCannotBeSavedIsToldAndTheCommandStillSucceeds) {
    // A folder where the file should be: no save can replace it.
    std::filesystem::remove(tmp.file("zorvcfg.ini"));
    std::filesystem::create_directory(tmp.file("zorvcfg.ini"));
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
    EXPECT_EQ(tmp.read(Zorv::Journal::kFileName).find(config.cfgPass), std::string::npos);
}

TEST_F(Cli, TraceAndJournalBothHearEveryEvent) {
    EXPECT_EQ(run({"--trace", "connect"}), 0);
    EXPECT_EQ(err.str(), "+0 ms  openFM(127.0.0.1:30000) -> 0 (0.4 ms)\n");
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"--trace connect", "openFM(127.0.0.1:30000) -> 0",
                                                        "--trace connect -> ok: Opened"}));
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
    for (const Row& r : rows) {
        std::filesystem::remove(Zorv::Testing::fsPath(tmp.file(Zorv::Journal::kFileName)));
        run(r.args);
        const std::vector<std::string> texts = journalTexts();
        ASSERT_FALSE(texts.empty()) << r.line;
        EXPECT_EQ(texts.front(), r.line);
    }
}
