// A program folder that the user may not write, as a technician sets it up
// for cashiers (made by readonly-folder.sh, which names it in
// ZORV_READONLY_APP): korekta and the window work, zorvcfg.ini stays as it
// is, a --host that cannot be kept is told, and the journal goes to the
// user's own folder, %LOCALAPPDATA%\Zorv\KorektaBloku, its first line
// saying where.

// Asio's winsock2.h must come before windows.h.
#include "support/KorektaProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "support/SimProcess.h"
#include "Win32TestSupport.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"

namespace Zorv::Testing {
namespace {

using namespace std::chrono_literals;

class ReadOnlyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (app.empty()) GTEST_SKIP() << "run by readonly-folder.sh, which makes the folder";
        ASSERT_FALSE(getEnv("LOCALAPPDATA").empty());
        // Only these tests write there: each starts from nothing.
        std::filesystem::remove(fsPath(journal()));
        std::filesystem::remove(fsPath(userFolder() + "\\" + Journal::kOlderFileName));
        ini = readFile(file("zorvcfg.ini"));
        ASSERT_FALSE(ini.empty());
    }

    std::string file(const std::string& name) const { return app + "\\" + name; }
    std::string userFolder() const { return getEnv("LOCALAPPDATA") + "\\" + Journal::kUserFolderWindows; }
    std::string journal() const { return userFolder() + "\\" + Journal::kFileName; }
    std::string startLine() const {
        return "start, version 1.0, folder " + app + "; this user may not write there, so this journal is in " +
               userFolder();
    }
    void expectFolderUntouched() const {
        EXPECT_EQ(readFile(file("zorvcfg.ini")), ini);
        EXPECT_FALSE(std::filesystem::exists(fsPath(file(Journal::kFileName))));
    }

    const std::string app = getEnv("ZORV_READONLY_APP");
    std::string ini;
    StandinTest::TempFolder tmp;
};

}  // namespace

TEST_F(ReadOnlyFolder, KorektaWorksAndSaysTheHostWasNotSaved) {
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;7;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    const RunResult r = runToEnd(file("korekta.exe"), {"--host", sim.host(), "get-error"}, tmp.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1;7;0;0\n");
    EXPECT_EQ(r.err, "korekta: the host was not saved: " + file("zorvcfg.ini") +
                         " could not be written (a read-only file or folder?)\n");
    expectFolderUntouched();
    const std::vector<std::string> lines = journalTexts(readFile(journal()), sim.host());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), startLine());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "--host HOST get-error -> ok: 1;7;0;0"), lines.end());
    EXPECT_EQ(lines.back(), "exit");
}

TEST_F(ReadOnlyFolder, TheWindowStartsAndEnds) {
    Process program(file("korekta-bloku.exe"), {});
    ASSERT_TRUE(program.started());
    HWND window = Win32::waitForWindow(program.id(), L"ZorvForm");
    ASSERT_NE(window, nullptr) << "the window never came up";
    EXPECT_EQ(Win32::windowOf(program.id(), L"#32770"), nullptr) << "a box came up";
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto code = program.wait(30s);
    ASSERT_TRUE(code.has_value()) << "still running after its window was closed";
    EXPECT_EQ(*code, 0);
    expectFolderUntouched();
    EXPECT_EQ(journalTexts(readFile(journal())),
              (std::vector<std::string>{startLine(), "the configuration could not be saved: " + file("zorvcfg.ini"),
                                        "exit"}));
}

}  // namespace Zorv::Testing
