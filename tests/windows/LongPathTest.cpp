// A folder path longer than 260 characters: the interface library loads
// from it, zorvcfg.ini is read and written there, get-error works, and the
// real cmd.exe runs the start batch there. Wine cannot start a program
// from such a folder at all, so this runs in the test's own process on the
// same calls the programs make.

#include <gtest/gtest.h>

#include "support/SimProcess.h"
#include "config/Config.h"
#include "platform/ExeFolder.h"
#include "fm/FmLoader.h"
#include "platform/Platform.h"
#include "ppekk/Launcher.h"
#include "support/FakeEnv.h"
#include "support/Process.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

using StandinTest::TempFolder;
namespace Platform = Zorv::Platform;

namespace {

// tmp\long\pokladničná zložka 4\...: past 260 characters, made level by level.
std::string makeLongFolder(const TempFolder& tmp) {
    std::string folder = Platform::pathInFolder(tmp.path(), "long");
    Platform::createDirectory(folder);
    while (folder.size() < 300) {
        folder = Platform::pathInFolder(folder,
                                        "pokladni\xC4\x8Dn\xC3\xA1 zlo\xC5\xBEka " + std::to_string(folder.size()));
        Platform::createDirectory(folder);
    }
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
    const std::string folder = makeLongFolder(tmp);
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

// The batch is written there, and exits 1 because it found the PPEKK's
// EKasaPPEKK_2.bat beside it. (Its "CD /d" into the folder fails under
// wine's cmd past 260 characters, so what the PPEKK's batch would start is
// not checked here.)
TEST(LongPath, CmdRunsTheStartBatchThere) {
    TempFolder tmp;
    const std::string ppekk = Platform::pathInFolder(makeLongFolder(tmp), "PPEKK");
    Platform::createDirectory(ppekk);
    ASSERT_TRUE(Platform::createNewFile(Platform::pathInFolder(ppekk, "EKasaPPEKK_2.bat"), "@echo off\r\n"));

    int exitCode = 0;
    Zorv::Testing::FakeEnv env;
    env.systemInterpreter = true;
    Zorv::startPpekk(env, ppekk, [&](int code) { exitCode = code; });
    EXPECT_EQ(exitCode, 1);
    std::string batch;
    EXPECT_EQ(Platform::readRegularFile(Platform::pathInFolder(ppekk, "start_PPEKK.bat"), batch, 1 << 20),
              Platform::ReadStatus::Read);
    EXPECT_EQ(batch, Zorv::startBatchText());
}
