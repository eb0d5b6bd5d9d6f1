// A folder path longer than 260 characters: the interface library loads
// from it, zorvcfg.ini is read and written there, get-error works, and the
// real cmd.exe runs the start batch there. Wine cannot start a program
// from such a folder at all, so this runs in the test's own process on the
// same calls the programs make.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "support/SimProcess.h"
#include "config/Config.h"
#include "platform/ExeFolder.h"
#include "fm/FmLoader.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/windows/WideText.h"
#include "ppekk/Launcher.h"
#include "support/FakeEnv.h"
#include "support/Process.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

using StandinTest::TempFolder;
namespace Platform = Zorv::Platform;

namespace {

// A path's length in UTF-16 characters, as Windows counts it.
std::size_t wideLength(const std::string& path) { return Platform::toWide(path).size(); }

// base\long\pokladničná zložka ...\xx...: a folder of exactly `length`
// UTF-16 characters, made level by level.
std::string folderOfLength(const std::string& base, std::size_t length) {
    Platform::createDirectory(base);
    std::string folder = Platform::pathInFolder(base, "long");
    Platform::createDirectory(folder);
    while (wideLength(folder) + 60 < length) {
        folder = Platform::pathInFolder(
            folder, "pokladni\xC4\x8Dn\xC3\xA1 zlo\xC5\xBEka " + std::to_string(wideLength(folder)));
        Platform::createDirectory(folder);
    }
    const std::size_t used = wideLength(folder) + 1;
    if (used >= length) throw std::runtime_error("the test folder is too long to start with: " + base);
    folder = Platform::pathInFolder(folder, std::string(length - used, 'x'));
    Platform::createDirectory(folder);
    return folder;
}

void copyInto(const std::string& folder, const std::string& file) {
    std::string bytes;
    ASSERT_EQ(Platform::readRegularFile(Platform::pathInFolder(Zorv::Testing::binDir(), file), bytes, 64 << 20),
              Platform::ReadStatus::Read);
    ASSERT_TRUE(Platform::createNewFile(Platform::pathInFolder(folder, file), bytes));
}

}  // namespace

TEST(LongPath, LibraryConfigurationAndGetErrorWorkThere) {
    TempFolder tmp;
    const std::string folder = folderOfLength(tmp.path(), 320);
    ASSERT_TRUE(Platform::isDirectory(folder));
    copyInto(folder, Zorv::interfaceLibraryFileName());
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;48;0"}));
    ASSERT_TRUE(sim.isRunning());

    auto library = Zorv::FmLibrary::load(folder);
    std::string text;
    {
        Zorv::Config config(folder);
        config.load();
        config.localhost = false;
        Zorv::Wrapper wrapper(&config, library->api());
        wrapper.open(sim.host());
        text = wrapper.getVarWrapper().getString("B51");
        wrapper.close();
        EXPECT_TRUE(config.save());
    }
    EXPECT_EQ(text, "1;48;0");
    std::string saved;
    ASSERT_EQ(Platform::readRegularFile(Platform::pathInFolder(folder, "zorvcfg.ini"), saved, 1 << 20),
              Platform::ReadStatus::Read);
    EXPECT_NE(saved.find("host=" + sim.host() + "\n"), std::string::npos) << saved;
}

// Windows keeps a process's current folder in MAX_PATH characters, with
// its trailing backslash: from a longer one a child starts in the folder's
// short name. (Wine's CreateProcessW copies a longer one past its buffer.)
TEST(LongPath, AChildStartsInTheFolderByItsShortName) {
    TempFolder tmp;
    for (const std::size_t length : {std::size_t{MAX_PATH - 2}, std::size_t{MAX_PATH - 1}, std::size_t{330}}) {
        SCOPED_TRACE("a folder of " + std::to_string(length) + " characters");
        const std::string folder = folderOfLength(Platform::pathInFolder(tmp.path(), std::to_string(length)), length);
        ASSERT_TRUE(Platform::createNewFile(Platform::pathInFolder(folder, "here"), "here"));
        Zorv::Testing::ProcessOptions options;
        options.workingFolder = folder;
        options.stdoutPath = tmp.file("cwd-" + std::to_string(length));
        Zorv::Testing::Process child(Zorv::Testing::programPath("zorv-test-echo"), {"cwd"}, options);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), 0);
        std::string cwd = Zorv::Testing::readFile(options.stdoutPath);
        ASSERT_FALSE(cwd.empty());
        cwd.pop_back();
        EXPECT_LE(wideLength(cwd), std::size_t{MAX_PATH - 2}) << cwd;
        EXPECT_TRUE(Platform::fileExists(Platform::pathInFolder(cwd, "here"))) << cwd;
    }
}

// The batch is written there, and exits 1 because it found the PPEKK's
// EKasaPPEKK_2.bat beside it, whether or not its folder fits Windows'
// current folder. (Its "CD /d" into the folder fails under wine's cmd past
// 260 characters, so what the PPEKK's batch would start is not checked.)
TEST(LongPath, CmdRunsTheStartBatchThere) {
    TempFolder tmp;
    for (const std::size_t length :
         {std::size_t{MAX_PATH - 3}, std::size_t{MAX_PATH - 2}, std::size_t{MAX_PATH - 1}, std::size_t{MAX_PATH},
          std::size_t{300}, std::size_t{330}}) {
        SCOPED_TRACE("a PPEKK folder of " + std::to_string(length) + " characters");
        const std::string base = Platform::pathInFolder(tmp.path(), std::to_string(length));
        const std::string ppekk = Platform::pathInFolder(folderOfLength(base, length - 6), "PPEKK");
        ASSERT_EQ(wideLength(ppekk), length);
        Platform::createDirectory(ppekk);
        ASSERT_TRUE(Platform::createNewFile(Platform::pathInFolder(ppekk, "EKasaPPEKK_2.bat"), "@echo off\r\n"));

        int exitCode = 0;
        Zorv::Testing::FakeEnv env;
        env.systemInterpreter = true;
        EXPECT_NO_THROW(Zorv::startPpekk(env, ppekk, [&](int code) { exitCode = code; }));
        EXPECT_EQ(exitCode, 1);
        std::string batch;
        EXPECT_EQ(Platform::readRegularFile(Platform::pathInFolder(ppekk, "start_PPEKK.bat"), batch, 1 << 20),
                  Platform::ReadStatus::Read);
        EXPECT_EQ(batch, Zorv::startBatchText());
    }
}
