// What bounds one korekta run, end to end: --timeout against a PPEKK that
// takes a request and never answers, a zorvcfg.ini whose host is refused,
// and a journal that cannot stay beside the program (something else at its
// name, or full and not renamed).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "journal/Journal.h"
#include "platform/ExeFolder.h"
#include "platform/Platform.h"
#include "support/JournalLines.h"
#include "support/KorektaProcess.h"
#include "support/Process.h"
#include "support/SimProcess.h"

using namespace StandinTest;
using E2E::AppFolder;
using Zorv::Journal;

namespace {

// The library's own wait, far beyond what the tests' --timeout allows, so
// that only korekta's watchdog can end those runs in time.
constexpr int kLibraryWaitMs = 60000;
// What the test waits for a run at most before it kills it: a run that
// the watchdog did not end takes the library's wait and is killed.
constexpr int kRunLimitMs = 40000;

std::string iniWithLongWaits(const std::string& host) {
    return "[TCP]\nhost=" + host + "\nconnTimeout=" + std::to_string(kLibraryWaitMs) +
           "\nreadTimeout=" + std::to_string(kLibraryWaitMs) + "\nlocalhost=0\n";
}

// The journal's texts in the file `bytes`, durations and `host` taken out.
std::vector<std::string> texts(const std::string& bytes, const std::string& host = {}) {
    return Zorv::Testing::journalTexts(bytes, host);
}

// Where a journal that cannot stay beside the program goes.
std::string userJournal(const AppFolder& app) {
    const std::string folder = Zorv::Testing::windowsLogFiles()
                                   ? app.userFolder() + "\\" + Journal::kUserFolderWindows
                                   : app.userFolder() + "/" + Journal::kUserFolderPosix;
    return Zorv::Platform::pathInFolder(folder, Journal::kFileName);
}

std::string readFile(const std::string& path) {
    std::string content;
    (void)Zorv::Platform::readRegularFile(path, content, 16 << 20);
    return content;
}

const std::string kTimedOut = "timed out: korekta ended the run after --timeout 2 s";

}  // namespace

TEST(RunTimeout, EndsAStatusThatThePpekkNeverAnswersWithItsLineAndCode) {
    TempFolder tmp;
    E2E::SilentPort silent;
    const std::string host = loopback(silent.port());
    AppFolder app(tmp, iniWithLongWaits(host));

    const E2E::Result r = app.run({"status", "--no-recovery", "--timeout", "2"}, {}, kRunLimitMs);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "could not ask the PPEKK: " + kTimedOut + "\n");
    EXPECT_EQ(r.err, "");
    // The journal is whole up to the end: the command, its outcome, exit.
    const std::string start = "start, version 1.0, folder " + app.path();
    EXPECT_EQ(texts(app.read(Journal::kFileName)),
              (std::vector<std::string>{start, "status --no-recovery --timeout 2",
                                        "status --no-recovery --timeout 2 -> error: " + kTimedOut, "exit"}));

    const E2E::Result json = app.run({"status", "--timeout", "2", "--json", "--no-recovery"}, {}, kRunLimitMs);
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(json.err, "");
    ASSERT_EQ(json.out.find('\n'), json.out.size() - 1) << json.out;
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json::parse(R"j({"success":false,"command":"status","host":")j" + host +
                                    R"j(","exitCode":3,"output":"could not ask the PPEKK: )j" + kTimedOut +
                                    R"j(","record":null,"ppekkCode":null,"ppekkCodeText":null,"state":null,)j"
                                    R"j("pending":null,"error":{"class":"TimeoutError","responseCode":null,)j"
                                    R"j("ppekkCode":null,"ppekkCodeText":null,"text":")j" +
                                    kTimedOut + R"j("}})j"));
}

// A correction cannot be taken back: once it was asked, the line says it
// may have been made.
TEST(RunTimeout, FixErrorSaysWhetherTheCorrectionHadBeenAsked) {
    TempFolder tmp;
    SimProcess sim(tmp, scripted("korektaBloku stall\n"));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniWithLongWaits(sim.host()));
    const E2E::Result r = app.run({"fix-error", "T", "--timeout", "2"}, {}, kRunLimitMs);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korekta: " + kTimedOut +
                         "; the correction had been asked and may have been made (korekta status tells)\n");
    EXPECT_EQ(countRequests(sim.journal(2), "korektaBloku"), 1u);

    E2E::SilentPort silent;
    AppFolder unanswered(tmp, iniWithLongWaits(loopback(silent.port())), "korekta", "unanswered");
    const E2E::Result before = unanswered.run({"--timeout", "2", "fix-error", "--now"}, {}, kRunLimitMs);
    EXPECT_EQ(before.exitCode, 3);
    EXPECT_EQ(before.err, "korekta: " + kTimedOut + "; nothing was corrected\n");
}

// With --host the run asks that PPEKK, not the configured one, and a
// time-out names it.
TEST(RunTimeout, NamesTheHostGivenWithHost) {
    TempFolder tmp;
    E2E::SilentPort silent;
    const std::string host = loopback(silent.port());
    AppFolder app(tmp, iniWithLongWaits("127.0.0.1:1"));
    const E2E::Result r = app.run({"--json", "--host", host, "status", "--timeout", "2"}, {}, kRunLimitMs);
    EXPECT_EQ(r.exitCode, 3);
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    const nlohmann::json got = nlohmann::json::parse(r.out);
    EXPECT_EQ(got["host"], host);
    EXPECT_EQ(got["error"]["class"], "TimeoutError");
}

// A run that ends before its time ends as it would without --timeout.
TEST(RunTimeout, ARunWithinItsTimeIsUnchanged) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, E2E::iniFor(sim.host()));
    const E2E::Result bounded = app.run({"status", "--timeout", "60"});
    const E2E::Result plain = app.run({"status"});
    EXPECT_EQ(bounded.exitCode, 1);
    EXPECT_EQ(bounded.out, plain.out);
    EXPECT_EQ(bounded.err, plain.err);
}

// A host in zorvcfg.ini that the address rule refuses never reaches the
// interface library: the PPEKK hears nothing, korekta exits with 6 and
// says why, naming the file and the key, and so does the journal.
TEST(RefusedConfiguration, AHostileHostNeverReachesTheLibrary) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    const std::string port = sim.host().substr(sim.host().rfind(':') + 1);
    for (const std::string& host : {"127.0.0.1&echo INJECTED>injected.txt&rem :" + port,
                                    "127.0.0.1:" + port + "\x01\x1B[2J", std::string(300, '1') + ":" + port,
                                    std::string("127.0.0.1:0")}) {
        AppFolder app(tmp, "[TCP]\nhost=" + host + "\nlocalhost=0\n", "korekta", "refused");
        const std::string why = app.file("zorvcfg.ini") + ": [TCP] host \"";
        for (const std::vector<std::string>& args : {std::vector<std::string>{"status"}, {"get-error"}}) {
            const E2E::Result r = app.run(args);
            EXPECT_EQ(r.exitCode, 6);
            const std::string& said = args.front() == "status" ? r.out : r.err;
            EXPECT_NE(said.find(why), std::string::npos) << said;
            EXPECT_NE(said.find(" is refused: expected HOST:PORT"), std::string::npos) << said;
        }
        const std::vector<std::string> journal = texts(app.read(Journal::kFileName));
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[1].rfind(why, 0), 0u) << journal[1];
        EXPECT_FALSE(tmp.exists("injected.txt"));
        // The host is kept for the technician to mend.
        EXPECT_NE(app.config().find("host=" + host + "\n"), std::string::npos);
        std::filesystem::remove_all(Zorv::Testing::fsPath(app.path()));
    }
    EXPECT_EQ(sim.journal().size(), 0u) << "the PPEKK heard nothing";
}

// A journal that cannot be opened beside the program, whatever stands at
// its name, goes to the user's own folder, its start line saying why.
TEST(JournalFallback, SomethingElseAtTheJournalsNameSendsItToTheUsersFolder) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, E2E::iniFor(loopback(refusing.port()), false));
    std::filesystem::create_directory(Zorv::Testing::fsPath(app.file(Journal::kFileName)));

    EXPECT_EQ(app.run({"connect"}).exitCode, 1);
    const std::vector<std::string> journal = texts(readFile(userJournal(app)), loopback(refusing.port()));
    ASSERT_FALSE(journal.empty());
    const std::string path = userJournal(app);
    const std::string folder = path.substr(0, path.size() - 1 - std::string(Journal::kFileName).size());
    EXPECT_EQ(journal.front(), "start, version 1.0, folder " + app.path() +
                                   "; korekta-bloku.log there is not a file (a folder or a device), so this journal "
                                   "is in " + folder);
    EXPECT_EQ(journal.back(), "exit");
    EXPECT_TRUE(std::filesystem::is_directory(Zorv::Testing::fsPath(app.file(Journal::kFileName))));
}

// A journal at its limit whose rotation is blocked (a folder holds the
// older file's name) grows no further: its lines go to the user's folder.
TEST(JournalFallback, AFullJournalThatCannotBeRenamedStaysWithinItsBound) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, E2E::iniFor(loopback(refusing.port()), false));
    const std::string end = Zorv::Testing::logLineEnd();
    std::string full = Zorv::Testing::windowsLogFiles() ? "\xEF\xBB\xBF" : "";
    const std::string old = "2020-01-01 00:00:00.000 [1] window: an old line" + end;
    while (full.size() < Journal::kLimitBytes) full += old;
    app.write(Journal::kFileName, full);
    std::filesystem::create_directories(Zorv::Testing::fsPath(app.file(Journal::kOlderFileName)) / "in-the-way");

    for (int run = 0; run < 3; ++run) EXPECT_EQ(app.run({"connect"}).exitCode, 1);

    EXPECT_EQ(app.read(Journal::kFileName), full);
    const std::vector<std::string> journal = texts(readFile(userJournal(app)), loopback(refusing.port()));
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal.front().find("; korekta-bloku.log there is full and could not be renamed to "
                                   "korekta-bloku.1.log, so this journal is in "),
              std::string::npos)
        << journal.front();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "exit"), 3);
}
