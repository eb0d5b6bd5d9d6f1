#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "errors/Errors.h"
#include "config/ExeFolder.h"
#include "ppekk/Launcher.h"
#include "support/TempDir.h"

using namespace Zorv;
using Zorv::Testing::TempDir;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    out.push_back(text.substr(start));
    return out;
}

// A stand-in command interpreter: records its arguments, one per line,
// and exits with the code given.
class FakeInterpreter {
public:
    explicit FakeInterpreter(int exitCode) {
        dir_.write("cmd.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                 dir_.file("args.txt") + "\"\nexit " + std::to_string(exitCode) + "\n");
        ::chmod(dir_.file("cmd.sh").c_str(), 0755);
        ::setenv("COMSPEC", dir_.file("cmd.sh").c_str(), 1);
    }
    ~FakeInterpreter() { ::unsetenv("COMSPEC"); }
    std::string args() const { return dir_.read("args.txt"); }

private:
    TempDir dir_;
};

}  // namespace

TEST(BatchText, BytesAndLineLengths) {
    const std::string& text = startBatchText();
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    EXPECT_EQ(text.substr(text.size() - 9), "exit /B 1");
    EXPECT_EQ(text.find('\n', text.size() - 9), std::string::npos);
    const int lengths[] = {0,  9,  3,  6,  62, 62, 62, 62, 62, 62, 62, 6,  0,  42, -1, 0,  17, 0,
                           44, 6,  62, 6,  38, 6,  62, 62, 62, 62, 62, 62, 62, 6,  9,  3,  59, 43,
                           59, 8,  8,  9,  5,  9,  1,  0,  45, 45, 0,  18, 0,  38, 20, 9};
    std::vector<std::string> got = lines(text);
    ASSERT_EQ(got.size(), std::size(lengths));
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (lengths[i] >= 0) {
            EXPECT_EQ(got[i].size(), static_cast<std::size_t>(lengths[i])) << i;
        }
        EXPECT_EQ(got[i].find_first_of("\r\n"), std::string::npos) << i;
    }
    EXPECT_EQ(got[14].substr(0, 4), "REM ");
    EXPECT_EQ(got[16], "set path_ppekk=%1");
    EXPECT_EQ(got[18], "if NOT EXIST %path_ppekk%\\EKasaPPEKK_2.bat (");
    EXPECT_EQ(got[49], "start \"DODOVIDO\" /MIN EKasaPPEKK_2.bat");
    EXPECT_EQ(got[41], "exit /B 2");
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
}

TEST(Launcher, FirstRunCreatesFolderAndBatchAndReportsExitTwo) {
    TempDir root;
    FakeInterpreter cmd(2);
    const std::string folder = root.file("PPEKK");
    std::vector<std::uint32_t> sleeps;
    try {
        startPpekkIn(folder, [&](std::uint32_t ms) { sleeps.push_back(ms); });
        FAIL();
    } catch (const BatError& e) {
        EXPECT_STREQ(e.what(), "Start bat responded with error: 2");
    }
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(root.read("PPEKK/start_PPEKK.bat"), startBatchText());
    EXPECT_EQ(cmd.args(), "/c\n" + folder + "/start_PPEKK.bat\n" + folder + "\n");
}

TEST(Launcher, ExitOnePausesAndKeepsAnEditedBatch) {
    TempDir root;
    FakeInterpreter cmd(1);
    ::mkdir(root.file("PPEKK").c_str(), 0755);
    root.write("PPEKK/start_PPEKK.bat", "edited");
    std::vector<std::uint32_t> sleeps;
    startPpekkIn(root.file("PPEKK"), [&](std::uint32_t ms) { sleeps.push_back(ms); });
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{1000}));
    EXPECT_EQ(root.read("PPEKK/start_PPEKK.bat"), "edited");
}

TEST(Launcher, PathsWithSpacesAndShellCharactersStayOneArgument) {
    TempDir root;
    FakeInterpreter cmd(1);
    const std::string folder = root.file("a b;$(x) 'q'");
    startPpekkIn(folder, [](std::uint32_t) {});
    EXPECT_EQ(cmd.args(), "/c\n" + folder + "/start_PPEKK.bat\n" + folder + "\n");
}

TEST(Launcher, OtherExitCodesAndMissingInterpreter) {
    for (int code : {0, 3, 255}) {
        TempDir root;
        FakeInterpreter cmd(code);
        try {
            startPpekkIn(root.file("PPEKK"), [](std::uint32_t) {});
            ADD_FAILURE() << code;
        } catch (const BatError& e) {
            EXPECT_EQ(std::string(e.what()), "Start bat responded with error: " + std::to_string(code));
        }
    }
    TempDir root;
    ::setenv("COMSPEC", root.file("no-such-interpreter").c_str(), 1);
    try {
        startPpekkIn(root.file("PPEKK"), [](std::uint32_t) {});
        ADD_FAILURE();
    } catch (const BatError& e) {
        EXPECT_STREQ(e.what(), "Start bat responded with error: -1");
    }
    ::unsetenv("COMSPEC");
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", root.path().c_str(), 1);
    EXPECT_THROW(startPpekkIn(root.file("PPEKK"), [](std::uint32_t) {}), BatError);
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(Launcher, FileInTheWayOfTheFolderFailsInTheInterpreter) {
    TempDir root;
    FakeInterpreter cmd(2);
    root.write("PPEKK", "a file");
    EXPECT_THROW(startPpekkIn(root.file("PPEKK"), [](std::uint32_t) {}), BatError);
    EXPECT_EQ(root.read("PPEKK"), "a file");
}

TEST(Launcher, FolderIsNextToTheExecutable) {
    EXPECT_EQ(ppekkFolder(), Zorv::exeFolder() + "/PPEKK");
}
