// The OS layer's child processes, on every platform, with zorv-test-echo
// as the child.

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Processes.h"
#include "support/InheritedHandle.h"
#include "support/Process.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using Zorv::Platform::Process;
using Zorv::Platform::ProcessOptions;
using Zorv::Platform::StreamTarget;
using Zorv::Testing::TempDir;

namespace {

std::string echo() { return Zorv::Testing::programPath("zorv-test-echo"); }

// The exit code stays -1 when the child could not be started or did not end in time, so a later
// comparison with a real code fails too.
struct Ran {
    int exitCode = -1;
    std::string out, err;
};

// Runs zorv-test-echo with `args` to its end, its output in files.
Ran run(const TempDir& dir, const std::vector<std::string>& args, ProcessOptions options = {}) {
    // The caller's options are a copy, and output and error are overwritten here whatever the
    // caller set. Only input, environment and working folder come through from a test.
    options.output = StreamTarget::file(dir.file("out"));
    options.error = StreamTarget::file(dir.file("err"));
    std::string error;
    auto child = Process::start(echo(), args, options, error);
    Ran ran;
    if (!child) {
        ADD_FAILURE() << error;
        return ran;
    }
    // An empty result means the limit passed with the child still running. It is then killed, so
    // that a hanging child does not outlive the test.
    const auto code = child->wait(30s);
    if (!code) {
        child->kill();
        ADD_FAILURE() << "still running";
        return ran;
    }
    ran.exitCode = *code;
    // The files are read only after the child has ended, when everything it wrote is in them.
    ran.out = dir.read("out");
    ran.err = dir.read("err");
    return ran;
}

}  // namespace

TEST(PlatformProcess, ArgumentsArriveUnchanged) {
    TempDir dir;
    // These are the arguments that quoting could damage: an empty one, blanks, an inner quote, a
    // backslash before a closing quote, shell characters, a variable reference and UTF-8 bytes.
    // The literal before "as" is split because the letter a would otherwise be read as one more
    // digit of the hex escape.
    const std::vector<std::string> args = {"plain", "", "with blank", "quote\"inside", "ends with backslash\\",
                                           "C:\\kasa 1 & 2 ^ (x)\\", "%PATH%", "\xC4\x8D" "as",
                                           "\xD0\x96\xD1\x83\xD0\xBA", "\xEF\xBC\x91\xEF\xBC\x92"};
    // The first word tells the child what to do and is not echoed, so the expected text is built
    // from the other list.
    std::vector<std::string> all = {"args"};
    all.insert(all.end(), args.begin(), args.end());
    const Ran ran = run(dir, all);
    EXPECT_EQ(ran.exitCode, 0);
    std::string expected;
    // One line per argument, so the empty argument must show up as a bare line break rather than
    // vanish.
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(ran.out, expected);
}

TEST(PlatformProcess, ExitCodeStreamsAndEnvironment) {
    TempDir dir;
    dir.write("in", "from a file");
    ProcessOptions options;
    options.input = StreamTarget::file(dir.file("in"));
    options.environment = {"ZORV_PROCESS_TEST=\xC5\xBE\xD0\x96", "ZORV_PROCESS_OTHER=x"};
    const Ran ran = run(dir,
                        {"out", "to out", "err", "to err", "env", "ZORV_PROCESS_TEST", "env",
                         "ZORV_PROCESS_UNSET", "stdin", "exit", "7"},
                        options);
    EXPECT_EQ(ran.exitCode, 7);
    // The child handles its words from left to right: the text, the set variable, the unset one as
    // "(unset)", then its input, which has no line break of its own.
    EXPECT_EQ(ran.out, "to out\n\xC5\xBE\xD0\x96\n(unset)\nfrom a file");
    EXPECT_EQ(ran.err, "to err\n");
}

TEST(PlatformProcess, AddedVariableReplacesAnInheritedOne) {
    TempDir dir;
    // Set in this process first, so that the child would inherit "old" if the added entry did not
    // win. It is removed before the check, so that later tests do not see it.
    Zorv::Testing::setEnv("ZORV_PROCESS_INHERITED", "old");
    ProcessOptions options;
    options.environment = {"ZORV_PROCESS_INHERITED=new"};
    const Ran ran = run(dir, {"env", "ZORV_PROCESS_INHERITED"}, options);
    Zorv::Testing::unsetEnv("ZORV_PROCESS_INHERITED");
    EXPECT_EQ(ran.out, "new\n");
}

TEST(PlatformProcess, OutputCanGoWhereStandardErrorGoes) {
    TempDir dir;
    // The child relays a grandchild whose output goes to the child's
    // standard error.
    const Ran ran = run(dir, {"relay", echo(), "out", "result?", "err", "complaint", "exit", "3"});
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.out, "");
    // Both texts land in one stream, in the order the grandchild wrote them, while the child's own
    // output stays empty.
    EXPECT_EQ(ran.err, "result?\ncomplaint\n");
}

TEST(PlatformProcess, WorkingFolder) {
    TempDir dir;
    const std::string folder = dir.file("\xC4\xBD" "ubom\xC3\xADr \xC4\x8C" "ierny");
    // The folder must exist before the child starts in it. Its name has a blank and letters
    // outside ASCII, so the path has to survive both.
    Zorv::Platform::createDirectory(folder);
    ProcessOptions options;
    options.workingFolder = folder;
    const Ran ran = run(dir, {"cwd"}, options);
    EXPECT_EQ(ran.out, folder + "\n");
}

// A handle this process made inheritable (a socket of the vendor library
// would be one) reaches no child, however its streams are set: only the
// standard streams are handed on.
TEST(PlatformProcess, OnlyTheStandardStreamsAreInherited) {
    TempDir dir;
    dir.write("held", "held by the parent");
    const std::string handle = Zorv::Testing::openInheritable(dir.file("held"));
    ASSERT_FALSE(handle.empty());
    // Without this check a broken probe would report "closed" for every child and the test would
    // pass for nothing.
    ASSERT_TRUE(Zorv::Testing::holdsOpen(handle, dir.file("held"))) << "the check sees it where it is open";
    dir.write("in", "typed\n");

    struct Row {
        const char* name;
        StreamTarget input;
    } rows[] = {
        {"input inherited", {}},
        {"input from a file", StreamTarget::file(dir.file("in"))},
        {"input from the null device", StreamTarget::null()},
    };
    // Only the input differs between rows. The helper sends output and error to files each time,
    // so the default row mixes an inherited stream with redirected ones.
    for (const Row& r : rows) {
        ProcessOptions options;
        options.input = r.input;
        const Ran ran = run(dir, {"handle", handle, dir.file("held")}, options);
        EXPECT_EQ(ran.out, "closed\n") << r.name;
    }
    // A grandchild whose output goes where the child's standard error goes,
    // as the command interpreter's does.
    const Ran relayed = run(dir, {"relay", echo(), "handle", handle, dir.file("held")});
    // The relay sends the grandchild's output to standard error, so its answer is looked for
    // there.
    EXPECT_EQ(relayed.err, "closed\n");
}

TEST(PlatformProcess, ProgramThatCannotStartIsAnErrorNotAnExitCode) {
    TempDir dir;
    std::string error;
    // A failed start gives a null pointer and fills the error text; no child object exists that
    // could carry an exit code.
    EXPECT_EQ(Process::start(dir.file("no-such-program"), {}, {}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(PlatformProcess, WaitWithALimitThenKill) {
    std::string error;
    ProcessOptions options;
    options.output = StreamTarget::null();
    auto child = Process::start(echo(), {"sleep", "60000"}, options, error);
    ASSERT_NE(child, nullptr) << error;
    // The child sleeps for 60 s, so the 50 ms limit passes first and the result is empty.
    EXPECT_FALSE(child->wait(50ms));
    child->kill();
    // An end within 5 s can only come from the kill, as the sleep itself would last far longer.
    EXPECT_TRUE(child->wait(5s));
}
