/*
 * Runs startPpekk and Platform::runCommandInterpreter against small shell scripts that stand in
 * for the command interpreter and are found through COMSPEC or PATH. A launch makes the folder and
 * the batch if they are absent, runs the interpreter with the batch and the folder as arguments,
 * and treats exit code 1 as success, followed by a pause; the other codes tried here end in
 * BatError. The scripts leave their arguments, working folder or exit code behind for the test to
 * compare. COMSPEC, PATH and the current folder belong to the whole process, so these tests must
 * not run side by side in one process, and a changed value has to be put back before the next
 * test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "errors/Errors.h"
#include "platform/ExeFolder.h"
#include "platform/Processes.h"
#include "ppekk/Launcher.h"
#include "support/FakeEnv.h"
#include "support/TempDir.h"
#include "support/Thrown.h"

using namespace Zorv;
using Zorv::Testing::TempDir;
using Zorv::Testing::thrownText;

namespace {

// The real interpreter (a stand-in named by COMSPEC), with sleeps recorded.
Zorv::Testing::FakeEnv interpreterEnv() {
    Zorv::Testing::FakeEnv env;
    env.systemInterpreter = true;
    return env;
}

// A stand-in command interpreter: records its arguments, one per line,
// and exits with the code given.
class FakeInterpreter {
public:
    // The script appends to args.txt, so a second run would show up as extra lines. The quoted
    // "$@" keeps an argument with spaces on one line.
    explicit FakeInterpreter(int exitCode) {
        dir_.write("cmd.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                 dir_.file("args.txt") + "\"\nexit " + std::to_string(exitCode) + "\n");
        ::chmod(dir_.file("cmd.sh").c_str(), 0755);
        ::setenv("COMSPEC", dir_.file("cmd.sh").c_str(), 1);
    }
    // Only one of these may be alive at a time: the constructor overwrites COMSPEC and the
    // destructor clears it, whichever object set it.
    ~FakeInterpreter() { ::unsetenv("COMSPEC"); }
    std::string args() const { return dir_.read("args.txt"); }

private:
    // Holds both the script and its record, so args() works only while the object lives.
    TempDir dir_;
};

}  // namespace

TEST(Launcher, FirstRunCreatesFolderAndBatchAndReportsExitTwo) {
    TempDir root;
    FakeInterpreter cmd(2);
    const std::string folder = root.file("PPEKK");
    auto env = interpreterEnv();
    EXPECT_EQ(thrownText<BatError>([&] { startPpekk(env, folder); }), "Start bat responded with error: 2");
    // The pause belongs to exit code 1 alone; a failure is reported without waiting.
    EXPECT_TRUE(env.sleeps.empty());
    // The batch is written before the interpreter runs, so it stays in place although the launch
    // failed.
    EXPECT_EQ(root.read("PPEKK/start_PPEKK.bat"), startBatchText());
    // Exactly three arguments from exactly one run: the switch, the batch's full path and the
    // folder.
    EXPECT_EQ(cmd.args(), "/c\n" + folder + "/start_PPEKK.bat\n" + folder + "\n");
}

TEST(Launcher, ExitOnePausesAndKeepsAnEditedBatch) {
    TempDir root;
    FakeInterpreter cmd(1);
    ::mkdir(root.file("PPEKK").c_str(), 0755);
    // The batch is written only when there is none, so a user's changes to it survive later
    // launches.
    root.write("PPEKK/start_PPEKK.bat", "edited");
    auto env = interpreterEnv();
    startPpekk(env, root.file("PPEKK"));
    EXPECT_EQ(env.sleeps, (std::vector<std::uint32_t>{1000}));
    EXPECT_EQ(root.read("PPEKK/start_PPEKK.bat"), "edited");
}

// A shell would split this folder name at the space and the semicolon and would expand $(x). Three
// recorded lines prove that the path reached the interpreter as one untouched argument.
TEST(Launcher, PathsWithSpacesAndShellCharactersStayOneArgument) {
    TempDir root;
    FakeInterpreter cmd(1);
    const std::string folder = root.file("a b;$(x) 'q'");
    auto env = interpreterEnv();
    startPpekk(env, folder);
    EXPECT_EQ(cmd.args(), "/c\n" + folder + "/start_PPEKK.bat\n" + folder + "\n");
}

// A command the batch names bare is looked for in the PPEKK folder, never
// in the folder the program was started from.
TEST(Launcher, TheInterpreterRunsInThePpekkFolder) {
    // The program starts from caller, a folder different from root, so a launch that kept the
    // current folder would record the wrong path.
    TempDir root, caller;
    root.write("cmd.sh", "#!/bin/sh\npwd > \"" + root.file("cwd.txt") + "\"\nexit 1\n");
    ::chmod(root.file("cmd.sh").c_str(), 0755);
    ::setenv("COMSPEC", root.file("cmd.sh").c_str(), 1);
    const std::string oldCwd = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(caller.path().c_str()), 0);
    auto env = interpreterEnv();
    startPpekk(env, root.file("PPEKK"));
    // The old folder is restored before the result is checked, so a failed expectation does not
    // leave later tests in a temporary folder.
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
    ::unsetenv("COMSPEC");
    // pwd can report the path with links resolved, so the expected path is made canonical too.
    EXPECT_EQ(root.read("cwd.txt"), std::filesystem::canonical(root.file("PPEKK")).string() + "\n");
}

TEST(Launcher, OtherExitCodesAndMissingInterpreter) {
    // Even 0, the usual sign of success, is an error here. 255 is the highest exit status POSIX
    // reports, and it must stay distinct from the -1 used when no interpreter could be started.
    for (int code : {0, 3, 255}) {
        TempDir root;
        FakeInterpreter cmd(code);
        auto env = interpreterEnv();
        EXPECT_EQ(thrownText<BatError>([&] { startPpekk(env, root.file("PPEKK")); }),
                  "Start bat responded with error: " + std::to_string(code));
    }
    TempDir root;
    ::setenv("COMSPEC", root.file("no-such-interpreter").c_str(), 1);
    auto env = interpreterEnv();
    EXPECT_EQ(thrownText<BatError>([&] { startPpekk(env, root.file("PPEKK")); }),
              "Start bat responded with error: -1");
    ::unsetenv("COMSPEC");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed PATH.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", root.path().c_str(), 1);
    // With COMSPEC unset the search falls to PATH, which now names a single folder without a cmd
    // in it.
    EXPECT_THROW(startPpekk(env, root.file("PPEKK")), BatError);
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(Launcher, FileInTheWayOfTheFolderFailsInTheInterpreter) {
    TempDir root;
    FakeInterpreter cmd(2);
    root.write("PPEKK", "a file");
    auto env = interpreterEnv();
    // Only the type is checked, not the code in the text: a folder that could not be made must
    // still surface as BatError, with the file in its place unchanged.
    EXPECT_THROW(startPpekk(env, root.file("PPEKK")), BatError);
    EXPECT_EQ(root.read("PPEKK"), "a file");
}

TEST(Launcher, ExitHookHearsTheCodeBeforeThePauseOrTheError) {
    struct Row {
        int exitCode;
        std::vector<std::string> events;
        bool throws;
    } rows[] = {{1, {"exit 1", "sleep 1000"}, false}, {2, {"exit 2"}, true}, {0, {"exit 0"}, true}};
    for (const Row& r : rows) {
        TempDir root;
        FakeInterpreter cmd(r.exitCode);
        // Declared outside run, so what the hook recorded is still there after startPpekk has
        // thrown.
        std::vector<std::string> events;
        auto env = interpreterEnv();
        auto run = [&] {
            startPpekk(env, root.file("PPEKK"), [&](int code) { events.push_back("exit " + std::to_string(code)); });
            for (std::uint32_t ms : env.sleeps) events.push_back("sleep " + std::to_string(ms));
        };
        if (r.throws) {
            EXPECT_THROW(run(), BatError) << r.exitCode;
        } else {
            EXPECT_NO_THROW(run()) << r.exitCode;
        }
        EXPECT_EQ(events, r.events) << r.exitCode;
    }
}

// Which interpreter runs, by COMSPEC and PATH. The current folder holds a
// `cmd` of its own (exit 3) and one under bin/ (exit 4); an absolute
// folder elsewhere holds the real one (exit 7).
TEST(CommandInterpreter, OnlyAbsoluteComspecAndAbsolutePathEntries) {
    TempDir cwd, elsewhere;
    // Each script does nothing but exit with its own code, so the code alone tells which one was
    // run.
    auto script = [](const TempDir& d, const std::string& name, int code) {
        d.write(name, "#!/bin/sh\nexit " + std::to_string(code) + "\n");
        ::chmod(d.file(name).c_str(), 0755);
    };
    ::mkdir(cwd.file("bin").c_str(), 0755);
    // The PPEKK folder, where the interpreter runs.
    ::mkdir(cwd.file("folder").c_str(), 0755);
    script(cwd, "cmd", 3);
    script(cwd, "bin/cmd", 4);
    script(elsewhere, "cmd", 7);
    const std::string real = elsewhere.path();
    // An exit code of -1 means that nothing was run. For example, ".:" followed by the real folder
    // must give 7, not 3, because the relative entry is skipped; "bin" alone must give -1, not 4.
    // An empty PATH entry, which POSIX reads as the current folder, is skipped too, and an empty
    // or relative COMSPEC is passed over in favour of PATH.
    struct Row {
        const char* comspec;  // null: unset
        std::string path;
        int exitCode;
    } rows[] = {
        {nullptr, real, 7},
        {nullptr, ".:" + real, 7},
        {nullptr, ":" + real, 7},
        {nullptr, "bin:" + real, 7},
        {nullptr, ".", -1},
        {nullptr, "", -1},
        {nullptr, "::", -1},
        {nullptr, "bin", -1},
        {"cmd", "", -1},
        {"./cmd", real, 7},
        {"", real, 7},
        {"bin/cmd", ".", -1},
    };
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string oldCwd = std::filesystem::current_path().string();
    // From here on relative names resolve to the decoys, so a lookup that accepted one would
    // return 3 or 4.
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    for (const auto& r : rows) {
        if (r.comspec) {
            ::setenv("COMSPEC", r.comspec, 1);
        } else {
            ::unsetenv("COMSPEC");
        }
        ::setenv("PATH", r.path.c_str(), 1);
        EXPECT_EQ(Platform::runCommandInterpreter("batch", "folder").exitCode, r.exitCode)
            << "COMSPEC=" << (r.comspec ? r.comspec : "(unset)") << " PATH=" << r.path;
    }
    ::setenv("COMSPEC", cwd.file("cmd").c_str(), 1);
    // The same file that was refused as "cmd" and "./cmd" runs once COMSPEC gives its absolute
    // path. PATH is still "." from the last row and adds nothing.
    EXPECT_EQ(Platform::runCommandInterpreter("batch", "folder").exitCode, 3) << "an absolute COMSPEC is used";
    ::unsetenv("COMSPEC");
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
}
