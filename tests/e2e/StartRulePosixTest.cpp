// The PPEKK start rule end to end on POSIX, with a shell script standing
// in for the command interpreter (COMSPEC).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/KorektaProcess.h"
#include "TraceLines.h"
#include "support/SimProcess.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;
using E2E::splitTrace;
using E2E::Traced;

namespace {

std::string simPath() { return Zorv::Testing::programPath("ppekk-sim"); }

// A command interpreter for the launcher: optionally prints `banner` as
// the start batch does, optionally starts ppekk-sim in the background (its
// pid in `pidFile`), then exits with `exitCode`.
std::string writeInterpreter(const TempFolder& tmp, const std::string& simArgs,
                             const std::string& pidFile, int exitCode, const std::string& banner = "") {
    std::string body = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tmp.file("interpreter.args") + "'\n";
    if (!banner.empty()) body += "echo '" + banner + "'\n";
    if (!simArgs.empty()) {
        body += "'" + simPath() + "' " + simArgs + " >/dev/null 2>&1 &\necho $! > '" + pidFile + "'\n";
    }
    body += "exit " + std::to_string(exitCode) + "\n";
    tmp.write("cmd.sh", body);
    ::chmod(tmp.file("cmd.sh").c_str(), 0755);
    return "COMSPEC=" + tmp.file("cmd.sh");
}

// An interpreter that starts ppekk-sim, which listens only some time after
// the launcher's pause, so the probe waits; a folder whose zorvcfg.ini
// points at it.
class LateSimulator : public ::testing::Test {
protected:
    TempFolder tmp;
    const unsigned short port = freePort();
    const std::string pidFile = tmp.file("sim.pid");
    E2E::PidFileGuard guard{pidFile};
    const std::string comspec = writeInterpreter(
        tmp, "--listen " + loopback(port) + " --start-delay-ms 1400 --journal '" + tmp.file("journal") + "'",
        pidFile, 1);
    AppFolder app{tmp, iniFor(loopback(port), true, 5000)};
};

}  // namespace

TEST_F(LateSimulator, LauncherStartsItAndTheOpenSucceeds) {

    E2E::Result r = app.run({"connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    const std::string folder = app.path() + "/PPEKK";
    EXPECT_EQ(tmp.read("interpreter.args"), "/c\n" + folder + "/start_PPEKK.bat\n" + folder + "\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "/start_PPEKK.bat"));
    // The probe that found it up, then the open called again.
    std::ifstream j(tmp.file("journal"));
    std::string first, second;
    std::getline(j, first);
    std::getline(j, second);
    EXPECT_EQ(first, "clearDisplay 1 0 \" \"");
    EXPECT_EQ(second, "openFM \"" + loopback(port) + "\"");
}

// What the start batch prints goes to standard error: standard output
// holds the command's result alone, for a script that keeps it.
TEST(StartRule, BatchOutputGoesToStandardErrorNotTheResult) {
    TempFolder tmp;
    const unsigned short port = freePort();
    const std::string pidFile = tmp.file("sim.pid");
    E2E::PidFileGuard guard{pidFile};
    const std::string comspec = writeInterpreter(
        tmp, "--listen " + loopback(port) + " --start-delay-ms 200 --var 'B51=1;48;0'", pidFile, 1,
        "SPUSTANIE PPEKK FIRMY   Z O R V");
    AppFolder app{tmp, iniFor(loopback(port), true, 5000)};
    E2E::Result r = app.run({"get-error"}, {comspec});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1;48;0\n");
    EXPECT_EQ(r.err, "SPUSTANIE PPEKK FIRMY   Z O R V\n");
}

TEST(StartRule, StartThatNeverComesUpTimesOut) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const unsigned short port = refusing.port();
    const std::string comspec = writeInterpreter(tmp, "", "", 1);
    AppFolder app(tmp, iniFor(loopback(port), true, 300));
    E2E::Result r = app.run({"connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ZORV PPEKK bat startup timed out\n");
}

TEST(StartRule, MissingPpekkBatchReportsExitTwo) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const unsigned short port = refusing.port();
    const std::string comspec = writeInterpreter(tmp, "", "", 2);
    AppFolder app(tmp, iniFor(loopback(port)));
    E2E::Result r = app.run({"connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Start bat responded with error: 2\n");
}

// ---- The start rule as --trace tells it

TEST_F(LateSimulator, TraceShowsTheProbesUntilItAnswersThenTheCallAgain) {

    E2E::Result r = app.run({"--trace", "connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    const Traced t = splitTrace(r.err, loopback(port));
    EXPECT_EQ(t.rest, "");
    // The failed open, the start, then probes 1..n of which only the last answers.
    ASSERT_GE(t.events.size(), 5u) << r.err;
    EXPECT_EQ(t.events[0], "openFM(HOST) -> -1");
    EXPECT_EQ(t.events[1], "start PPEKK: batch exit 1");
    const std::size_t probes = t.events.size() - 4;
    ASSERT_EQ(t.probeElapsedMs.size(), probes) << r.err;
    ASSERT_GE(probes, 2u) << "it listens only after the launcher's pause: " << r.err;
    for (std::size_t i = 0; i < probes; ++i) {
        const std::string probe = "probe " + std::to_string(i + 1) + ": clearDisplay -> ";
        EXPECT_EQ(t.events[2 + i].rfind(probe, 0), 0u) << t.events[2 + i];
        const bool last = i + 1 == probes;
        EXPECT_EQ(t.events[2 + i] == probe + "-1", !last) << t.events[2 + i];
    }
    // Each probe that found nothing was followed by a 50 ms sleep.
    EXPECT_GE(t.probeElapsedMs.back(), 50.0 * static_cast<double>(probes - 1));
    // The launcher pauses a second after the batch before the first probe.
    EXPECT_GE(t.stampsMs[2] - t.stampsMs[1], 1000);
    EXPECT_EQ(t.events[2 + probes], "call again: openFM(HOST)");
    EXPECT_EQ(t.events[3 + probes], "openFM(HOST) -> 0");
}

TEST_F(LateSimulator, JournalTellsTheChainStepByStepOnce) {
    E2E::Result r = app.run({"connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> texts =
        Zorv::Testing::journalTexts(app.read(Zorv::Journal::kFileName), loopback(port));
    // It listens only after the launcher's pause, so the first probes find nothing.
    EXPECT_GE(texts.size(), 10u);
    Zorv::Testing::expectProbesBetween(
        texts, {"start, version 1.0, folder " + app.path(), "connect", "openFM(HOST) -> -1", "start PPEKK: batch exit 1"},
        {"call again: openFM(HOST)", "openFM(HOST) -> 0", "connect -> ok: Opened", "exit"});
}

TEST(TraceStart, FailedBatchShowsItsExitCodeBeforeTheError) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const std::string comspec = writeInterpreter(tmp, "", "", 2);
    AppFolder app(tmp, iniFor(loopback(refusing.port())));
    E2E::Result r = app.run({"--trace", "connect"}, {comspec});
    EXPECT_EQ(r.exitCode, 1);
    const Traced t = splitTrace(r.err, loopback(refusing.port()));
    EXPECT_EQ(t.events, (std::vector<std::string>{"openFM(HOST) -> -1", "start PPEKK: batch exit 2"}));
    EXPECT_EQ(t.rest, "Start bat responded with error: 2\n");
}

// status runs the start rule as every command does; with --no-recovery it
// only asks, and no start batch runs.
TEST_F(LateSimulator, StatusStartsThePpekkButNotWithoutRecovery) {
    E2E::Result r = app.run({"status", "--no-recovery"}, {comspec});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "could not ask the PPEKK: FMInterfaceDLL invalid response code: -1 on request: openFM(" +
                         loopback(port) + ")\n");
    EXPECT_FALSE(tmp.exists("interpreter.args"));
    EXPECT_FALSE(std::filesystem::exists(app.file("PPEKK")));

    // The simulator started with its default record: a document awaits
    // correction.
    r = app.run({"status"}, {comspec});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "a document awaits correction, no PPEKK error code (state 1)\n");
    EXPECT_TRUE(tmp.exists("interpreter.args"));
}
