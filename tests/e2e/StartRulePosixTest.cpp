// The PPEKK start rule end to end on POSIX, with a shell script standing
// in for the command interpreter (COMSPEC).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KorektaProcess.h"
#include "SimProcess.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;

namespace {

std::string simPath() { return Zorv::Testing::programPath("ppekk-sim"); }

// A command interpreter for the launcher: optionally starts ppekk-sim in
// the background (its pid in `pidFile`), then exits with `exitCode`.
std::string writeInterpreter(const TempFolder& tmp, const std::string& simArgs,
                             const std::string& pidFile, int exitCode) {
    std::string body = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tmp.file("interpreter.args") + "'\n";
    if (!simArgs.empty()) {
        body += "'" + simPath() + "' " + simArgs + " >/dev/null 2>&1 &\necho $! > '" + pidFile + "'\n";
    }
    body += "exit " + std::to_string(exitCode) + "\n";
    tmp.write("cmd.sh", body);
    ::chmod(tmp.file("cmd.sh").c_str(), 0755);
    return "COMSPEC=" + tmp.file("cmd.sh");
}

}  // namespace

TEST(StartRule, LauncherStartsTheSimulatorAndTheOpenSucceeds) {
    TempFolder tmp;
    const unsigned short port = freePort();
    const std::string pidFile = tmp.file("sim.pid");
    E2E::PidFileGuard guard(pidFile);
    // It listens only some time after the launcher's pause, so the probe waits.
    const std::string comspec = writeInterpreter(
        tmp, "--listen " + loopback(port) + " --start-delay-ms 1400 --journal '" + tmp.file("journal") + "'",
        pidFile, 1);
    AppFolder app(tmp, iniFor(loopback(port), true, 5000));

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

