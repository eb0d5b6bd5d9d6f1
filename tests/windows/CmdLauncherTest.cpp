// The PPEKK launcher with the real cmd.exe: korekta.exe in a folder whose
// path holds the characters cmd treats specially, and the start batch as
// the launcher writes it.

// Asio's winsock2.h must come before windows.h.
#include "support/KorektaProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <iostream>

#include "support/SimProcess.h"
#include "journal/Journal.h"
#include "ppekk/Launcher.h"
#include "platform/windows/WideText.h"
#include "support/JournalLines.h"
#include "support/Process.h"

using E2E::AppFolder;
using E2E::iniFor;
using StandinTest::TempFolder;
using namespace std::chrono_literals;

namespace {

// Blanks, "&", "^" and parentheses: each would split or act on a command
// line if it were not quoted.
constexpr const char* kFolder = "kasa 1 & 2 ^ (x)";

}  // namespace

TEST(CmdLauncher, FirstStartWritesTheBatchWhichEndsWithTwoWithoutThePpekk) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    AppFolder app(tmp, iniFor(StandinTest::loopback(refusing.port()), true, 300), "korekta", kFolder);

    // The batch's PAUSE reads the end of standard input and returns. What
    // the batch prints goes to standard error, before the error itself.
    E2E::Result r = app.run({"connect"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    const std::string error = "Start bat responded with error: 2\n";
    ASSERT_GE(r.err.size(), error.size());
    EXPECT_EQ(r.err.substr(r.err.size() - error.size()), error);
    EXPECT_EQ(tmp.read(std::string(kFolder) + "\\PPEKK\\start_PPEKK.bat"), Zorv::startBatchText());
    // The batch got the whole folder as its first argument.
    EXPECT_NE(r.err.find(".   \"" + app.file("PPEKK") + "\"\\EKasaPPEKK_2.bat"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Vybrana cesta k PPEKK neexistuje"), std::string::npos) << r.err;
}

namespace {

// korekta in kFolder, with the PPEKK's own batch beside it, which starts
// the simulator on `port` (the guard stops it).
class PpekkBatch : public ::testing::Test {
protected:
    PpekkBatch() {
        std::filesystem::create_directories(app.file("PPEKK"));
        tmp.write(std::string(kFolder) + "\\PPEKK\\EKasaPPEKK_2.bat",
                  "@echo off\r\n\"" + Zorv::Testing::programPath("ppekk-sim") + "\" --listen " +
                      StandinTest::loopback(port) + " --journal \"" + tmp.file("journal") + "\" --var \"B51=1;7;0;0\"" +
                      " --pid-file \"" + pidFile + "\"\r\n");
    }

    TempFolder tmp;
    const unsigned short port = StandinTest::freePort();
    const std::string pidFile = tmp.file("sim.pid");
    E2E::PidFileGuard guard{pidFile};
    AppFolder app{tmp, iniFor(StandinTest::loopback(port), true, 5000), "korekta", kFolder};
};

}  // namespace

TEST_F(PpekkBatch, StartsTheSimulatorAndTheOpenSucceeds) {
    E2E::Result r = app.run({"connect"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    EXPECT_NE(r.err.find("PPEKK_PATH=\"" + app.file("PPEKK") + "\"\\EKasaPPEKK_2.bat"), std::string::npos)
        << r.err;
    // The probe that found it up, then the open called again.
    const std::string journal = tmp.read("journal");
    EXPECT_EQ(journal.substr(0, journal.find("closeFM")),
              "clearDisplay 1 0 \" \"\nopenFM \"" + StandinTest::loopback(port) + "\"\n");
    // And the support journal beside the program tells the chain, each step once.
    Zorv::Testing::expectProbesBetween(
        Zorv::Testing::journalTexts(app.read(Zorv::Journal::kFileName), StandinTest::loopback(port)),
        {"start, version 1.0, folder " + app.path(), "connect", "openFM(HOST) -> -1", "start PPEKK: batch exit 1"},
        {"call again: openFM(HOST)", "openFM(HOST) -> 0", "connect -> ok: Opened", "exit"});
}

// status starts the PPEKK as every command does; with --no-recovery it
// only asks, and cmd.exe never runs.
TEST_F(PpekkBatch, StatusStartsThePpekkButNotWithoutRecovery) {
    E2E::Result r = app.run({"status", "--no-recovery"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(app.file("PPEKK\\start_PPEKK.bat")));

    r = app.run({"--json", "status"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("{\"success\":true,\"command\":\"status\",", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"output\":\"PPEKK error 7: ned\xC3\xA1 sa pripoji\xC5\xA5 k CHD\xC3\x9A (state 1)\""),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::filesystem::exists(app.file("PPEKK\\start_PPEKK.bat")));
}

TEST(CmdLauncher, AnEditedBatchRunsAsEditedEvenWithPercentSignsInTheFolder) {
    TempFolder tmp;
    E2E::RefusingPort refusing;
    // "%PATH%" would be expanded if the folder reached cmd as text.
    const std::string folder = "kasa 100% & %PATH% ^ (x)";
    AppFolder app(tmp, iniFor(StandinTest::loopback(refusing.port()), true, 200), "korekta", folder);
    std::filesystem::create_directories(app.file("PPEKK"));
    const std::string edited = "@echo off\r\necho edited> \"" + tmp.file("ran.txt") + "\"\r\nexit /B 1\r\n";
    tmp.write(folder + "\\PPEKK\\start_PPEKK.bat", edited);

    E2E::Result r = app.run({"connect"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ZORV PPEKK bat startup timed out\n");
    EXPECT_EQ(tmp.read("ran.txt"), "edited\r\n");
    EXPECT_EQ(tmp.read(folder + "\\PPEKK\\start_PPEKK.bat"), edited);
}

namespace {

// build/win64/planted/<file>: the planted program and library.
std::string planted(const std::string& file) {
    return Zorv::Testing::pathText(Zorv::Testing::fsPath(Zorv::Testing::binDir()).parent_path() / "planted" / file);
}

constexpr const wchar_t* kCommandProcessor = L"Software\\Microsoft\\Command Processor";

// An AutoRun command for cmd.exe, this user's, for as long as the object
// lives; the earlier value, if any, comes back after.
class AutoRun {
public:
    explicit AutoRun(const std::string& command) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kCommandProcessor, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return;
        }
        wchar_t old[2048] = {};
        DWORD size = sizeof old;
        had_ = RegQueryValueExW(key, L"AutoRun", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
               ERROR_SUCCESS;
        if (had_) old_ = old;
        const std::wstring value = Zorv::Platform::toWide(command);
        set_ = RegSetValueExW(key, L"AutoRun", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~AutoRun() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kCommandProcessor, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
        if (had_) {
            RegSetValueExW(key, L"AutoRun", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                           static_cast<DWORD>((old_.size() + 1) * sizeof(wchar_t)));
        } else {
            RegDeleteValueW(key, L"AutoRun");
        }
        RegCloseKey(key);
    }
    AutoRun(const AutoRun&) = delete;
    AutoRun& operator=(const AutoRun&) = delete;
    bool set() const { return set_; }

private:
    bool had_ = false;
    bool set_ = false;
    std::wstring old_;
};

}  // namespace

// What a cashier could put where cmd.exe would look: an ipconfig.bat and a
// cmd.exe in the folder korekta.exe is started from, a COMSPEC naming a
// program of theirs, an AutoRun command. None of it runs, and the batch
// still starts the PPEKK (1) or reports it missing (2).
TEST(CmdLauncher, NoPlantedCommandRunsWhileTheBatchRuns) {
    TempFolder tmp;
    const std::string caller = tmp.file("caller");
    std::filesystem::create_directories(Zorv::Testing::fsPath(caller));
    tmp.write("caller\\ipconfig.bat", "@echo planted> \"%~dp0ipconfig.bat.ran\"\r\n");
    std::filesystem::copy_file(Zorv::Testing::fsPath(planted("zorv-test-planted.exe")),
                               Zorv::Testing::fsPath(caller) / "cmd.exe");
    std::filesystem::create_directories(Zorv::Testing::fsPath(tmp.file("comspec")));
    std::filesystem::copy_file(Zorv::Testing::fsPath(planted("zorv-test-planted.exe")),
                               Zorv::Testing::fsPath(tmp.file("comspec")) / "interpreter.exe");
    const std::vector<std::string> env = {"COMSPEC=" + tmp.file("comspec\\interpreter.exe")};
    const std::string autoRunMarker = tmp.file("autorun.ran");
    AutoRun autoRun("echo planted> \"" + autoRunMarker + "\"");
    ASSERT_TRUE(autoRun.set());
    // Where cmd.exe reads AutoRun at all, a run without /d shows it.
    bool autoRunSeen = false;
    {
        Zorv::Testing::Process probe(Zorv::Testing::pathText(
                                         Zorv::Testing::fsPath(Zorv::Testing::getEnv("SystemRoot")) / "system32" / "cmd.exe"),
                                     {"/c", "exit", "0"});
        EXPECT_EQ(probe.wait(30s).value_or(-1), 0);
        autoRunSeen = std::filesystem::exists(Zorv::Testing::fsPath(autoRunMarker));
        std::filesystem::remove(Zorv::Testing::fsPath(autoRunMarker));
    }

    struct Row {
        const char* what;
        bool ppekk;
        int exitCode;
    } rows[] = {{"without the PPEKK", false, 1}, {"with the PPEKK", true, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const unsigned short port = StandinTest::freePort();
        const std::string pidFile = tmp.file(std::string(row.what) + ".pid");
        E2E::PidFileGuard guard(pidFile);
        AppFolder app(tmp, iniFor(StandinTest::loopback(port), true, 5000), "korekta", row.what);
        std::filesystem::create_directories(Zorv::Testing::fsPath(app.file("PPEKK")));
        if (row.ppekk) {
            app.write("PPEKK\\EKasaPPEKK_2.bat",
                      "@echo off\r\n\"" + Zorv::Testing::programPath("ppekk-sim") + "\" --listen " +
                          StandinTest::loopback(port) + " --pid-file \"" + pidFile + "\"\r\n");
        }
        const E2E::Result r = app.run({"connect"}, env, 30000, {}, caller);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
        if (row.ppekk) {
            EXPECT_EQ(r.out, "Opened\n");
        } else {
            const std::string error = "Start bat responded with error: 2\n";
            ASSERT_GE(r.err.size(), error.size());
            EXPECT_EQ(r.err.substr(r.err.size() - error.size()), error);
        }
        for (const char* marker : {"caller\\ipconfig.bat.ran", "caller\\cmd.exe.ran", "comspec\\interpreter.exe.ran"}) {
            EXPECT_FALSE(std::filesystem::exists(Zorv::Testing::fsPath(tmp.file(marker)))) << marker;
        }
        if (autoRunSeen) {
            EXPECT_FALSE(std::filesystem::exists(Zorv::Testing::fsPath(autoRunMarker)));
        }
    }
    if (!autoRunSeen) std::cout << "[ NOTE     ] this cmd.exe reads no AutoRun; that part was not shown\n";
}
