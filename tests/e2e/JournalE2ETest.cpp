// The support journal end to end: korekta in a folder of its own against
// the simulator, through the stand-in library, all on loopback, and the
// korekta-bloku.log it leaves beside itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/KorektaProcess.h"
#include "support/SimProcess.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;
using Zorv::Journal;
using Zorv::Testing::JournalLine;

namespace {

// The message ends with two codes: 253 is what korektaBloku returned, and 48 is read from B51
// afterwards, as the journal lines expected in the first test show.
const std::string kWrongText =
    "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,nonsense) | "
    "Translates to code: 48 - parameter k oprave zápisu je nesprávny";

// The journal's texts, each run's lines together in the order of the runs;
// each run's lines carry one process id of their own and "korekta".
std::vector<std::vector<std::string>> runsOf(const AppFolder& app, const std::string& host) {
    // The bytes are read once and parsed twice, so that lines[i] and texts[i] speak of the same
    // journal line; the loop below relies on that pairing.
    const std::string bytes = app.read(Journal::kFileName);
    const std::vector<JournalLine> lines = Zorv::Testing::journalLines(bytes);
    const std::vector<std::string> texts = Zorv::Testing::journalTexts(bytes, host);
    std::vector<std::vector<std::string>> runs;
    std::vector<std::uint32_t> pids;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].source, "korekta") << texts[i];
        // A run ends where the process id changes from one line to the next. Ids 10, 10, 11 give
        // two runs, but 10, 11, 10 give three, so this suits only commands run one after another.
        // An empty journal gives no runs.
        if (pids.empty() || pids.back() != lines[i].pid) {
            pids.push_back(lines[i].pid);
            runs.emplace_back();
        }
        runs.back().push_back(texts[i]);
    }
    return runs;
}

}  // namespace

TEST(Journal, KorektaLeavesEachCommandItsEventsAndOutcomeInOrderOnceEach) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;0;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    EXPECT_EQ(app.run({"connect"}).exitCode, 0);
    const E2E::Result get = app.run({"get-error"});
    EXPECT_EQ(get.out, "1;0;0;0\n");
    const E2E::Result fix = app.run({"fix-error", "nonsense"});
    EXPECT_EQ(fix.exitCode, 1);

    const std::string start = "start, version 1.0, folder " + app.path();
    // The lists are compared whole, so a line that is missing, doubled or out of order fails the
    // test. The failed correction has two lines more than a plain success would need: B51 is read
    // again after the 253, and its item 1 supplies the 48 in the outcome.
    const std::vector<std::vector<std::string>> expected = {
        {start, "connect", "openFM(HOST) -> 0", "connect -> ok: Opened", "exit"},
        {start, "get-error", "openFM(HOST) -> 0", "getVariableResultObj(1,B51,H) -> 0", "get-error -> ok: 1;0;0;0",
         "exit"},
        {start, "fix-error nonsense", "openFM(HOST) -> 0", "korektaBloku(1,nonsense) -> 253",
         "getVariableResultObj(1,B51,H) -> 0", "PPEKK error code (B51 item 1): 48",
         "fix-error nonsense -> error: " + kWrongText, "exit"},
    };
    EXPECT_EQ(runsOf(app, sim.host()), expected);
}

TEST(Journal, RenamedAtOneMebibyteAndTheOlderOneReplaced) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, iniFor(loopback(refusing.port()), false));
    const std::string end = Zorv::Testing::logLineEnd();
    std::string full = Zorv::Testing::windowsLogFiles() ? "\xEF\xBB\xBF" : "";
    // Whole lines are added until the size reaches the limit, so the file ends at a line end and
    // passes the limit by less than one line.
    const std::string old = "2020-01-01 00:00:00.000 [1] window: an old line" + end;
    while (full.size() < Journal::kLimitBytes) full += old;
    app.write(Journal::kFileName, full);
    app.write(Journal::kOlderFileName, "the oldest" + end);

    // The port refuses the connection, so the command fails with 1; the journal must be renamed
    // and started anew all the same.
    EXPECT_EQ(app.run({"connect"}).exitCode, 1);

    // Equal bytes prove two things: "the oldest" was replaced, and nothing was appended to the
    // full journal before it was renamed.
    EXPECT_EQ(app.read(Journal::kOlderFileName), full);
    const auto runs = runsOf(app, loopback(refusing.port()));
    // One run means that no old line was carried over: those have the source "window" and process
    // id 1, and would show up as a run of their own.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].front(), "start, version 1.0, folder " + app.path());
    EXPECT_EQ(runs[0].back(), "exit");
}

// The window and korekta, or several korekta, writing at once.
TEST(Journal, ProgramsWritingAtOnceLeaveWholeLinesInTheirOrder) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, iniFor(loopback(refusing.port()), false));
    std::vector<std::unique_ptr<Zorv::Testing::Process>> running;
    // All four are started before the first is waited for, so that their writes can overlap.
    for (int i = 0; i < 4; ++i) {
        running.push_back(std::make_unique<Zorv::Testing::Process>(app.file(Zorv::Testing::programFile("korekta")),
                                                                   std::vector<std::string>{"--trace", "connect"}));
    }
    for (auto& p : running) {
        const auto code = p->wait(std::chrono::seconds(60));
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 1);
    }
    const std::string bytes = app.read(Journal::kFileName);
    const std::vector<JournalLine> lines = Zorv::Testing::journalLines(bytes);
    const std::vector<std::string> texts = Zorv::Testing::journalTexts(bytes, loopback(refusing.port()));
    // Lines of different processes may alternate here, which runsOf would split into extra runs.
    // Grouping by process id ignores the mixing between programs but keeps the order within each
    // one.
    std::map<std::uint32_t, std::vector<std::string>> byProcess;
    for (std::size_t i = 0; i < lines.size(); ++i) byProcess[lines[i].pid].push_back(texts[i]);
    ASSERT_EQ(byProcess.size(), 4u) << bytes;
    for (const auto& [pid, own] : byProcess) {
        // A line torn or merged by another program's write would alter these texts or add a
        // process id, so equality covers whole lines as well as their order.
        EXPECT_EQ(own, (std::vector<std::string>{"start, version 1.0, folder " + app.path(), "--trace connect",
                                                 "openFM(HOST) -> -1",
                                                 "--trace connect -> error: Can't open ZORV PPEKK bat", "exit"}))
            << pid;
    }
}

// korekta-bloku.log hard-linked to a script elsewhere, and a host in
// zorvcfg.ini that carries commands: the script is unchanged after the
// command, which works as without a journal, and no journal is written.
TEST(Journal, AHardLinkedJournalLeavesTheOtherFileAlone) {
    TempFolder tmp;
    const std::string host = "127.0.0.1&echo INJECTED>injected.txt&rem :9";
    AppFolder app(tmp, iniFor(host, false));
    const std::string script = "@echo off\r\nrem the technician's maintenance\r\n";
    tmp.write("maintenance.cmd", script);
    // Both names now stand for one file, so a line appended under the journal's name would also
    // land in the script.
    std::filesystem::create_hard_link(Zorv::Testing::fsPath(tmp.file("maintenance.cmd")),
                                      Zorv::Testing::fsPath(app.file(Journal::kFileName)));
    const E2E::Result r = app.run({"connect"});
    // The same command without a journal is the yardstick for the output and errors compared
    // below.
    const E2E::Result expected = app.run({"--no-journal", "connect"});
    // The host is refused before anything is asked.
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.exitCode, expected.exitCode);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(tmp.read("maintenance.cmd"), script);
    // Read through the journal's name as well: the link was not swapped for a fresh journal
    // either.
    EXPECT_EQ(app.read(Journal::kFileName), script);
}

// A save that cannot replace zorvcfg.ini (a folder holds the name of its
// temporary file) is noted with the file's path, each time.
TEST(Journal, AFailedSaveIsNotedWithThePath) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const std::string host = loopback(refusing.port());
    AppFolder app(tmp, iniFor(host, false));
    // The folder is given a child because an empty one could simply be removed, which would clear
    // the way for the temporary file.
    std::filesystem::create_directories(Zorv::Testing::fsPath(app.file("zorvcfg.ini.tmp")) / "in-the-way");
    const E2E::Result r = app.run({"--host", host, "connect"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the host was not saved"), std::string::npos) << r.err;
    const std::string saveFailed = "the configuration could not be saved: " + app.file("zorvcfg.ini");
    const auto runs = runsOf(app, host);
    ASSERT_EQ(runs.size(), 1u);
    // Only the end of the run is compared. The same text is expected twice, so a journal that
    // dropped repeated messages would fail here.
    EXPECT_EQ(std::vector<std::string>(runs[0].end() - 3, runs[0].end()),
              (std::vector<std::string>{saveFailed, saveFailed, "exit"}));
}

namespace {

// `what` becomes the last part of the test's name, so it must be unique and hold only letters,
// digits or underscores. `args` leaves out --no-journal, which the test adds itself.
struct Unwritable {
    const char* what;
    std::vector<std::string> args;
};

class NothingChanges : public ::testing::TestWithParam<Unwritable> {};

}  // namespace

// What the operator sees is the same whether the journal can be written,
// cannot be, or is off.
TEST_P(NothingChanges, WhenTheJournalCannotBeWritten) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;0;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder written(tmp, iniFor(sim.host()), "korekta", "written");
    AppFolder blocked(tmp, iniFor(sim.host()), "korekta", "blocked");
    // A folder under the journal's name cannot be opened as a file for writing, and this holds for
    // root too, unlike a read-only mode.
    std::filesystem::create_directory(Zorv::Testing::fsPath(blocked.file(Journal::kFileName)));
    AppFolder off(tmp, iniFor(sim.host()) + "[LOG]\njournal=0\n", "korekta", "off");

    const E2E::Result expected = written.run(GetParam().args);
    // The braced list runs its commands from left to right, all after the expected one and against
    // the same simulator.
    for (const E2E::Result& r : {blocked.run(GetParam().args), off.run(GetParam().args),
                                 written.run(E2E::withOption("--no-journal", GetParam().args))}) {
        EXPECT_EQ(r.exitCode, expected.exitCode);
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, expected.err);
    }
    EXPECT_TRUE(std::filesystem::is_directory(Zorv::Testing::fsPath(blocked.file(Journal::kFileName))));
    EXPECT_FALSE(std::filesystem::exists(Zorv::Testing::fsPath(off.file(Journal::kFileName))));
    // The setting that turns the journal off must still be in the file after the run.
    EXPECT_NE(off.config().find("[LOG]\njournal=0\n"), std::string::npos) << off.config();
    // The one run with the journal wrote it; --no-journal added nothing.
    EXPECT_EQ(runsOf(written, sim.host()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Commands, NothingChanges,
                         ::testing::Values(Unwritable{"GetError", {"get-error"}},
                                           Unwritable{"FixErrorFails", {"fix-error", "nonsense"}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Journal, TheConfigurationKeepsItsNormalFormAndNoPasswordIsWritten) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, iniFor(loopback(refusing.port()), false) + "[GENERAL]\ncfgPass=Sekret-4711\n");
    EXPECT_EQ(app.run({"--host", loopback(refusing.port()), "--trace", "connect"}).exitCode, 1);
    EXPECT_EQ(app.run({"get-var", "F11"}).exitCode, 1);
    const std::string journal = app.read(Journal::kFileName);
    // Without this check, an empty journal would pass the three searches below without proving
    // anything.
    EXPECT_FALSE(journal.empty());
    EXPECT_EQ(journal.find("Sekret-4711"), std::string::npos);
    EXPECT_EQ(journal.find(ZORV_TEST_DEFAULT_CFG_PASS), std::string::npos);
    EXPECT_EQ(journal.find("cfgPass"), std::string::npos);

    // Without the password line, the file is the 19 lines of its normal form.
    AppFolder plain(tmp, iniFor(loopback(refusing.port()), false), "korekta", "plain");
    EXPECT_EQ(plain.run({"connect"}).exitCode, 1);
    const std::string file = plain.config();
    // Line ends are counted, so the last line must have one too.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 19) << file;
    EXPECT_EQ(file.find("[LOG]"), std::string::npos);
}
