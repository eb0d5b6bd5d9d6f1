// The support journal on POSIX where it cannot be written: a folder the
// user may not write, and a disk that takes no more bytes. korekta's
// output, errors and exit code stay as they are without the journal.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/KorektaProcess.h"
#include "support/SimProcess.h"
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

// A program folder that the user may not write, as a technician sets it up
// for cashiers: korekta and the window work as they do without a journal,
// zorvcfg.ini stays as it was, a --host that cannot be kept is told, and
// the journal goes to the user's own folder, its first line saying where.
// As root the folder is written whatever its mode, so the programs run as
// nobody there, for whom the folder (root's, mode 0755) is read-only.
class ReadOnlyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.isRunning());
        std::filesystem::create_directories(state);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
            asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "/usr/bin/env"};
        } else {
            std::filesystem::permissions(app.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
            asUser = {"/usr/bin/env"};
        }
        asUser.push_back("XDG_STATE_HOME=" + state);
    }
    void TearDown() override {
        std::filesystem::permissions(app.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }

    // The user's journal, and its lines' texts.
    std::string userJournalFolder() const { return state + "/" + Journal::kUserFolderPosix; }
    std::vector<std::string> userJournal() const {
        return Zorv::Testing::journalTexts(tmp.read("state/" + std::string(Journal::kUserFolderPosix) + "/" +
                                                    Journal::kFileName),
                                           sim.host());
    }
    std::string startLine() const {
        return "start, version 1.0, folder " + app.path() + "; this user may not write there, so this journal is in " +
               userJournalFolder();
    }

    TempFolder tmp;
    SimProcess sim{tmp, withVars({"B51=1;0;0;0"})};
    AppFolder app{tmp, iniFor(sim.host())};
    const std::string state = tmp.file("state");
    std::vector<std::string> asUser;
};

}  // namespace

TEST_F(ReadOnlyFolder, KorektaWorksAsWithoutAJournalWhichGoesToTheUsersFolder) {
    const std::string ini = app.config();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get-error"}, std::vector<std::string>{"fix-error", "nonsense"}}) {
        const E2E::Result with = runThrough(tmp, app, asUser, args);
        expectSame(with, runThrough(tmp, app, asUser, E2E::withOption("--no-journal", args)));
        EXPECT_EQ(with.exitCode, args.size() == 1 ? 0 : 1) << with.err;
    }
    const E2E::Result host = runThrough(tmp, app, asUser, {"--host", sim.host(), "connect"});
    EXPECT_EQ(host.exitCode, 0) << host.err;
    EXPECT_EQ(host.out, "Opened\n");
    EXPECT_EQ(host.err, "korekta: the host was not saved: " + app.file("zorvcfg.ini") +
                            " could not be written (a read-only file or folder?)\n");

    EXPECT_EQ(app.config(), ini);
    EXPECT_FALSE(std::filesystem::exists(app.file(Journal::kFileName)));
    const std::vector<std::string> lines = userJournal();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), startLine());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), startLine()), 3) << "one start line a run";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "get-error -> ok: 1;0;0;0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "the configuration could not be saved: " + app.file("zorvcfg.ini")),
              lines.end());
}

TEST_F(ReadOnlyFolder, TheWindowStartsAndEndsAndItsJournalIsInTheUsersFolder) {
    AppFolder window(tmp, iniFor(sim.host()), "korekta-bloku-probe", "window");
    std::filesystem::permissions(window.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const std::string ini = window.config();
    std::vector<std::string> run = asUser;
    run.insert(run.end(), {"QT_QPA_PLATFORM=offscreen", "ZORV_UI_SCREENSHOT=" + state + "/shot.png",
                           window.file("korekta-bloku-probe")});
    const auto r = Zorv::Testing::runToEnd(run.front(), std::vector<std::string>(run.begin() + 1, run.end()),
                                           tmp.path());
    std::filesystem::permissions(window.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(state + "/shot.png"));
    EXPECT_EQ(window.config(), ini);
    EXPECT_FALSE(std::filesystem::exists(window.file(Journal::kFileName)));
    EXPECT_EQ(userJournal(), (std::vector<std::string>{
                                 "start, version 1.0, folder " + window.path() +
                                     "; this user may not write there, so this journal is in " + userJournalFolder(),
                                 "the configuration could not be saved: " + window.file("zorvcfg.ini"), "exit"}));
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
