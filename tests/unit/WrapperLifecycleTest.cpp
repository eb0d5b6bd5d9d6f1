// Start-up and exit of a program's wrapper, in a real process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fm/FmLoader.h"
#include "platform/ExeFolder.h"
#include "platform/Processes.h"
#include "support/DefaultConfigFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Zorv::Testing::TempDir;

namespace {

struct ProcessResult {
    int exitCode;
    std::string out;
};

// lifecycle/, beside the folder of the built programs.
fs::path lifecycleDir() {
    return fs::path(Zorv::Testing::binDir()).parent_path() / "lifecycle";
}

// Copies the program (and the library when asked) into `folder` and runs it.
ProcessResult runIn(const TempDir& tmp, const std::string& folder, bool withLibrary,
                    const std::vector<std::string>& args) {
    fs::create_directories(folder);
    const std::string program = Zorv::Testing::programFile("lifecycle_main");
    fs::copy_file(lifecycleDir() / program, fs::path(folder) / program);
    if (withLibrary) {
        const std::string library = Zorv::interfaceLibraryFileName();
        fs::copy_file(lifecycleDir() / library, fs::path(folder) / library);
    }
    Zorv::Testing::ProcessOptions options;
    options.env = {"ZORV_FAKE_FM_LOG=" + tmp.file("fm.log")};
    const auto run = Zorv::Testing::runToEnd((fs::path(folder) / program).string(), args, tmp.path(), options);
    // A Windows text-mode stdout ends its lines with CR LF.
    std::string out = run.out;
    std::erase(out, '\r');
    return {run.exitCode, out};
}

std::string configIn(const std::string& folder) {
    std::ifstream in(Zorv::Platform::pathInFolder(folder, "zorvcfg.ini"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(WrapperLifecycle, ExitClosesTheLibraryBeforeSavingTheConfiguration) {
    TempDir tmp;
    // A folder whose name begins with a dot is where the file must land.
    const std::string folder = (fs::path(tmp.path()) / ".kasa" / "bin").string();
    ProcessResult run = runIn(tmp, folder, true, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "same=1 devNum=1\n");
    // At closeFM the file still holds what the program wrote after load.
    EXPECT_EQ(tmp.read("fm.log"), "closeFM config=19\n");
    EXPECT_EQ(configIn(folder), std::string(Zorv::Testing::kDefaultConfigFile));
}

TEST(WrapperLifecycle, ConnectedHostIsSavedAtExit) {
    TempDir tmp;
    ProcessResult run = runIn(tmp, tmp.file("app"), true, {"10.1.2.3:4000"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(tmp.read("fm.log"), "openFM 10.1.2.3:4000\ncloseFM config=19\n");
    EXPECT_NE(configIn(tmp.file("app")).find("host=10.1.2.3:4000\n"), std::string::npos);
}

TEST(WrapperLifecycle, MissingLibraryNamesFileAndFolder) {
    TempDir tmp;
    const std::string folder = tmp.file("nolib");
    ProcessResult run = runIn(tmp, folder, false, {});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.out.find(Zorv::interfaceLibraryFileName()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("folder " + folder + " "), std::string::npos) << run.out;
    EXPECT_FALSE(tmp.exists("fm.log"));
}
