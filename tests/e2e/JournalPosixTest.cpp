// The support journal on POSIX where it cannot be written: a folder the
// user may not write, and a disk that takes no more bytes. korekta's
// output, errors and exit code stay as they are without the journal.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "KorektaProcess.h"
#include "SimProcess.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;
using Zorv::Journal;

namespace {

// Runs `app`'s korekta with `args` through `wrapper` (a program and its
// arguments that end by running the rest).
E2E::Result runThrough(const TempFolder& tmp, const AppFolder& app, std::vector<std::string> wrapper,
                       const std::vector<std::string>& args) {
    const std::string program = wrapper.front();
    wrapper.erase(wrapper.begin());
    wrapper.push_back(app.file("korekta"));
    wrapper.insert(wrapper.end(), args.begin(), args.end());
    const auto r = Zorv::Testing::runToEnd(program, wrapper, tmp.path());
    return {r.exitCode, r.out, r.err};
}

void expectSame(const E2E::Result& a, const E2E::Result& b) {
    EXPECT_EQ(a.exitCode, b.exitCode);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
}

}  // namespace

// As root the folder is written whatever its mode, so korekta runs as
// nobody there, for whom the folder (root's, mode 0755) is read-only.
TEST(JournalPosix, AReadOnlyFolderChangesNothingTheOperatorSees) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;0;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    std::vector<std::string> asUser = {"/usr/bin/env"};
    if (::geteuid() == 0) {
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    } else {
        std::filesystem::permissions(app.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get-error"}, std::vector<std::string>{"fix-error", "nonsense"}}) {
        std::vector<std::string> noJournal = args;
        noJournal.insert(noJournal.begin(), "--no-journal");
        const E2E::Result with = runThrough(tmp, app, asUser, args);
        expectSame(with, runThrough(tmp, app, asUser, noJournal));
        EXPECT_EQ(with.exitCode, args.size() == 1 ? 0 : 1) << with.err;
    }
    EXPECT_FALSE(std::filesystem::exists(app.file(Journal::kFileName)));
    std::filesystem::permissions(app.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// A file size limit stands in for a full disk: the journal's writes fail
// part way and then altogether, and korekta carries on. The cut line is
// ended before the next program's first line.
TEST(JournalPosix, AFullDiskChangesNothingTheOperatorSees) {
    TempFolder tmp;
    SimProcess sim(tmp, withVars({"B51=1;0;0;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host()));
    const std::string earlier = "2020-01-01 00:00:00.000 [1] window: an earlier line\n";
    std::string old;
    while (old.size() + earlier.size() <= 1000) old += earlier;
    app.write(Journal::kFileName, old);
    // 1024 bytes (two blocks of 512) at most, and the signal that would
    // end a program writing past them ignored.
    const std::vector<std::string> full = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\""};
    const E2E::Result with = runThrough(tmp, app, full, {"fix-error", "nonsense"});
    expectSame(with, runThrough(tmp, app, full, {"--no-journal", "fix-error", "nonsense"}));
    EXPECT_EQ(with.exitCode, 1);
    EXPECT_EQ(std::filesystem::file_size(app.file(Journal::kFileName)), 1024u);

    // Room again: the next run starts on a line of its own, after the cut
    // one.
    EXPECT_EQ(app.run({"connect"}).exitCode, 0);
    const std::vector<std::string> lines = Zorv::Testing::logFileLines(app.read(Journal::kFileName));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[lines.size() - 6].size(), 1024 - old.size());
    std::string lastRun;
    for (std::size_t i = lines.size() - 5; i < lines.size(); ++i) lastRun += lines[i] + "\n";
    EXPECT_EQ(Zorv::Testing::journalTexts(lastRun, sim.host()),
              (std::vector<std::string>{"start, version 1.0, folder " + app.path(), "connect", "openFM(HOST) -> 0",
                                        "connect -> ok: Opened", "exit"}));
}
