// Start-up and exit of the process-wide wrapper, in a real process.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/DefaultConfigFile.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using Zorv::Testing::TempDir;

namespace {


struct ProcessResult {
    int exitCode;
    std::string out;
};

// Copies the program (and the library when asked) into `folder` and runs it.
ProcessResult runIn(const TempDir& tmp, const std::string& folder, bool withLibrary,
          const std::vector<std::string>& args) {
    fs::create_directories(folder);
    fs::copy_file(ZORV_LIFECYCLE_DIR "/lifecycle_main", folder + "/lifecycle_main");
    if (withLibrary) {
        fs::copy_file(ZORV_LIFECYCLE_DIR "/libFMInterfaceDLL.so", folder + "/libFMInterfaceDLL.so");
    }
    std::string exe = folder + "/lifecycle_main";
    std::string outPath = tmp.file("out.txt");
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("ZORV_FAKE_FM_LOG", tmp.file("fm.log").c_str(), 1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tmp.read("out.txt")};
}

}  // namespace

TEST(WrapperLifecycle, ExitClosesTheLibraryBeforeSavingTheConfiguration) {
    TempDir tmp;
    // A folder whose name begins with a dot is where the file must land.
    const std::string folder = tmp.file(".kasa/bin");
    ProcessResult run = runIn(tmp, folder, true, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "same=1 devNum=1\n");
    // At closeFM the file still holds what the program wrote after load.
    EXPECT_EQ(tmp.read("fm.log"), "closeFM config=19\n");
    std::ifstream in(folder + "/zorvcfg.ini", std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, std::string(Zorv::Testing::kDefaultConfigFile));
}

TEST(WrapperLifecycle, ConnectedHostIsSavedAtExit) {
    TempDir tmp;
    ProcessResult run = runIn(tmp, tmp.file("app"), true, {"10.1.2.3:4000"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(tmp.read("fm.log"), "openFM 10.1.2.3:4000\ncloseFM config=19\n");
    std::ifstream in(tmp.file("app/zorvcfg.ini"), std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("host=10.1.2.3:4000\n"), std::string::npos);
}

TEST(WrapperLifecycle, MissingLibraryNamesFileAndFolder) {
    TempDir tmp;
    const std::string folder = tmp.file("nolib");
    ProcessResult run = runIn(tmp, folder, false, {});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.out.find("libFMInterfaceDLL.so"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("folder " + folder + " "), std::string::npos) << run.out;
    EXPECT_FALSE(tmp.exists("fm.log"));
}
