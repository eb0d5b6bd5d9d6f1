// The INI store's file on a POSIX file system: what is read, what is
// replaced, with which rights, through links, and what a killed or a
// concurrent save leaves behind.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "config/MyIni.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Zorv::Testing::TempDir;

namespace {

// Serves as both user and group id for files given away and for the child that drops root's
// rights.
constexpr uid_t kNobody = 65534;

// lstat measures a link itself, not what it names. The mask drops the file type and keeps the
// permission, setuid, setgid and sticky bits.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A save that renames a new file over the old one changes this number, so an equal number before
// and after shows the file was left in place.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Names in `dir` other than `keep`.
std::vector<std::string> othersIn(const TempDir& dir, const std::string& keep) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename() != keep) out.push_back(e.path().filename().string());
    }
    return out;
}

// Tells when a file is opened and closed again without a write by someone
// else after it was made (Linux's inotify): how another save tries the
// lock of a temporary file that is already taken.
class ClosedUnwritten {
public:
    // inotify reports what happens after the watch is added, so construct this before starting the
    // save to be observed. If either call fails, ok() is false.
    explicit ClosedUnwritten(const std::string& path) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, path.c_str(), IN_CLOSE_NOWRITE);
    }
    // Closing the inotify descriptor removes its watch as well.
    ~ClosedUnwritten() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ClosedUnwritten(const ClosedUnwritten&) = delete;
    ClosedUnwritten& operator=(const ClosedUnwritten&) = delete;
    bool ok() const { return fd_ >= 0 && watch_ >= 0; }
    // Waits for the next such close; false when none came within `limit`.
    bool wait(std::chrono::milliseconds limit) {
        // poll gives 1 when an event is queued, 0 on timeout and -1 on error; the last two both
        // end as false.
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(limit.count())) != 1) return false;
        // The kernel fills the buffer with inotify_event records, hence the alignment. One read
        // takes as many queued events as fit, so several closes may be used up by a single wait.
        alignas(inotify_event) char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    int watch_ = -1;
};

// Saves a store on `path` with one key set.
void saveOne(const std::string& path, const std::string& value = "new") {
    // There is no separate save call: the callers rely on the file being written by the time ini
    // goes out of scope.
    MyIni ini(path);
    ini.set("s", "k", value);
}

// Runs `body` in a child process without root's rights (as nobody, with no
// extra groups, when this process is root). Returns the child's exit code,
// or -1 when it did not exit by itself.
int asUnprivilegedChild(const std::function<int()>& body) {
    // The child works on a copy of this process's memory, so what body changes is lost to the
    // parent and the exit code is its one result. _exit skips the exit handlers and buffered
    // output inherited from the test program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user last: once the user id is no longer root's, the process may
        // not change its groups. Exit code 100 tells a failed switch from a body that returned 0.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that the unprivileged child may write, holding `name` owned by
// the child's user.
void prepareForChild(const TempDir& dir, const std::string& name, const std::string& content,
                     mode_t mode, gid_t group) {
    ::chmod(dir.path().c_str(), 0777);
    // Written before the mode is set, since a run without root could not write to a file that is
    // already 0444.
    dir.write(name, content);
    // Without root the file already belongs to the user the child runs as, so nothing is given
    // away and `group` has no effect.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.file(name).c_str(), kNobody, group), 0);
    }
    ::chmod(dir.file(name).c_str(), mode);
}

}  // namespace

// ---- Reading: only a regular file

TEST(IniFileRead, NonRegularObjectsReadAsMissingAndStayAsTheyAre) {
    // A plain open of a FIFO for reading waits for a writer, and /dev/zero has no end, so a store
    // that did not check the kind of object would hang here.
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.ini"));
    fs::create_symlink("/dev/null", dir.file("null.ini"));
    fs::create_directory(dir.file("folder.ini"));
    for (const char* name : {"fifo.ini", "zero.ini", "null.ini", "folder.ini"}) {
        {
            // The inner block ends the store before the checks, so that a write made on
            // destruction would be seen too.
            MyIni ini(dir.file(name));
            EXPECT_TRUE(ini.document().empty()) << name;
            ini.set("s", "k", "v");
        }
        // symlink_status does not follow links, so a link replaced by a regular file would be
        // caught.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir.file(name)))) << name;
        EXPECT_FALSE(dir.exists(std::string(name) + ".tmp")) << name;
    }
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo.ini")));
    EXPECT_EQ(fs::read_symlink(dir.file("zero.ini")), "/dev/zero");
    EXPECT_TRUE(fs::is_empty(dir.file("folder.ini")));
}

// Missing covers a path that leads to nothing, including a dangling link and a path that runs
// through a regular file. Unusable is for something that is there but is no regular file or
// exceeds the limit.
TEST(IniFileRead, StatusOfEachKindOfPath) {
    using Zorv::Platform::ReadStatus;
    TempDir dir;
    dir.write("plain.ini", "[s]\nk=v\n");
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    fs::create_symlink(dir.file("plain.ini"), dir.file("link.ini"));
    fs::create_symlink(dir.file("nowhere.ini"), dir.file("dangling.ini"));
    dir.write("file", "x");
    struct Row {
        std::string path;
        ReadStatus status;
        std::string content;
    } rows[] = {
        {dir.file("plain.ini"), ReadStatus::Read, "[s]\nk=v\n"},
        {dir.file("link.ini"), ReadStatus::Read, "[s]\nk=v\n"},
        {dir.file("missing.ini"), ReadStatus::Missing, ""},
        {dir.file("dangling.ini"), ReadStatus::Missing, ""},
        {dir.file("no-folder/x.ini"), ReadStatus::Missing, ""},
        {dir.file("file/x.ini"), ReadStatus::Missing, ""},
        {dir.file("fifo"), ReadStatus::Unusable, ""},
        {"/dev/zero", ReadStatus::Unusable, ""},
        {dir.path(), ReadStatus::Unusable, ""},
    };
    for (const auto& r : rows) {
        // The old text shows that content is emptied even when nothing could be read.
        std::string content = "stale";
        EXPECT_EQ(Zorv::Platform::readRegularFile(r.path, content, 1024), r.status) << r.path;
        EXPECT_EQ(content, r.content) << r.path;
    }
    std::string head;
    // The file has 8 bytes and the limit is 4: the status is Unusable, yet the first 4 bytes,
    // "[s]\n", are handed over.
    EXPECT_EQ(Zorv::Platform::readRegularFile(dir.file("plain.ini"), head, 4), ReadStatus::Unusable);
    EXPECT_EQ(head, "[s]\n");
}

TEST(IniFileRead, OversizedFileIsNotRewritten) {
    TempDir dir;
    dir.write("big.ini", "[s]\nk=v\n");
    // Growing the file appends zero bytes, up to one byte past the limit.
    fs::resize_file(dir.file("big.ini"), MyIni::kMaxFileBytes + 1);
    {
        MyIni ini(dir.file("big.ini"));
        EXPECT_EQ(ini.get("s", "k", "absent"), "v") << "what came before the limit";
        ini.set("s", "k", "new");
    }
    // The store knows just the part before the limit, so a save would cut off the rest; an
    // unchanged size shows that none took place.
    EXPECT_EQ(fs::file_size(dir.file("big.ini")), MyIni::kMaxFileBytes + 1);
}

// ---- Rights

TEST(IniFileRights, SavedFileKeepsItsMode) {
    // The mode has to be set apart from creating the file: with a umask of 022, a file created as
    // 0660 would end up 0640.
    for (mode_t mode : {0600, 0640, 0604, 0660, 0644}) {
        TempDir dir;
        dir.write("t.ini", "[s]\nk=old\n");
        ::chmod(dir.file("t.ini").c_str(), mode);
        saveOne(dir.file("t.ini"));
        EXPECT_EQ(dir.read("t.ini"), "[s]\nk=new\n");
        EXPECT_EQ(modeOf(dir.file("t.ini")), mode) << std::oct << mode;
    }
}

TEST(IniFileRights, NewFileGetsWhatAPlainCreateGives) {
    TempDir dir;
    // A plain create asks for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to
    // the whole process, so it is put back right after the save.
    const mode_t mask = ::umask(027);
    saveOne(dir.file("t.ini"));
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.file("t.ini")), 0640u);
}

// The folder is writable, so a rename over the file would succeed; the refusal has to come from
// looking at the file's own rights. It runs in a child because root is not held back by mode bits.
TEST(IniFileRights, FileThisProcessMayNotWriteIsNotReplaced) {
    // Read-only, and (beyond what can be read back whole) write-only.
    for (mode_t mode : {0444, 0200}) {
        TempDir dir;
        prepareForChild(dir, "t.ini", "[s]\nk=old\n", mode, kNobody);
        const ino_t before = inodeOf(dir.file("t.ini"));
        EXPECT_EQ(asUnprivilegedChild([&] {
                      saveOne(dir.file("t.ini"));
                      return 0;
                  }),
                  0);
        ::chmod(dir.file("t.ini").c_str(), 0600);
        // The chmod above lets a run without root read the 0200 file again.
        EXPECT_EQ(dir.read("t.ini"), "[s]\nk=old\n") << std::oct << mode;
        EXPECT_EQ(inodeOf(dir.file("t.ini")), before) << std::oct << mode;
        EXPECT_TRUE(othersIn(dir, "t.ini").empty()) << std::oct << mode;
    }
}

TEST(IniFileRights, GroupThatCannotBeKeptGetsNoRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a group this user is not in";
    TempDir dir;
    // The file's group is root's, which the unprivileged saver is not in.
    prepareForChild(dir, "t.ini", "[s]\nk=old\n", 0664, 0);
    // The child's new file starts with its own group and cannot be given to root's. Keeping 0664
    // would hand write access to the wrong group, so the group digit becomes 0: 0664 turns into
    // 0604.
    EXPECT_EQ(asUnprivilegedChild([&] {
                  saveOne(dir.file("t.ini"));
                  return 0;
              }),
              0);
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=new\n");
    struct stat st {};
    ::stat(dir.file("t.ini").c_str(), &st);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// A file created by root belongs to root, so the save has to give the replacement to the old owner
// and group, or that user would lose access to a 0600 file.
TEST(IniFileRights, OwnerAndGroupAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the right to give a file away";
    TempDir dir;
    dir.write("t.ini", "[s]\nk=old\n");
    ASSERT_EQ(::chown(dir.file("t.ini").c_str(), kNobody, kNobody), 0);
    ::chmod(dir.file("t.ini").c_str(), 0600);
    saveOne(dir.file("t.ini"));
    struct stat st {};
    ::stat(dir.file("t.ini").c_str(), &st);
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=new\n");
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// ---- Symbolic links

TEST(IniFileLinks, SaveUpdatesTheFileTheLinksName) {
    struct Row {
        const char* name;
        std::function<void(const TempDir&)> link;  // makes app/t.ini
    } rows[] = {
        {"Relative", [](const TempDir& d) { fs::create_symlink("../real/t.ini", d.file("app/t.ini")); }},
        {"Absolute", [](const TempDir& d) { fs::create_symlink(d.file("real/t.ini"), d.file("app/t.ini")); }},
        {"Chain",
         [](const TempDir& d) {
             // A relative link is resolved from the folder that holds it: app/t.ini leads to
             // real/middle.ini, whose "t.ini" then means real/t.ini and not app/t.ini.
             fs::create_symlink("t.ini", d.file("real/middle.ini"));
             fs::create_symlink("../real/middle.ini", d.file("app/t.ini"));
         }},
    };
    for (const auto& r : rows) {
        TempDir dir;
        fs::create_directory(dir.file("app"));
        fs::create_directory(dir.file("real"));
        // The extra key shows that the save also read through the link: a store that began empty
        // would have lost keep=1.
        dir.write("real/t.ini", "[s]\nk=old\nkeep=1\n");
        ::chmod(dir.file("real/t.ini").c_str(), 0600);
        r.link(dir);
        const fs::path linkText = fs::read_symlink(dir.file("app/t.ini"));
        saveOne(dir.file("app/t.ini"));
        EXPECT_TRUE(fs::is_symlink(dir.file("app/t.ini"))) << r.name;
        EXPECT_EQ(fs::read_symlink(dir.file("app/t.ini")), linkText) << r.name;
        EXPECT_EQ(dir.read("real/t.ini"), "[s]\nk=new\nkeep=1\n") << r.name;
        EXPECT_EQ(modeOf(dir.file("real/t.ini")), 0600u) << r.name;
        // Counts the entries in app: the link should be the single one, with no temporary file
        // left next to it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("app")), fs::directory_iterator()), 1)
            << r.name << ": nothing beside the link";
    }
}

TEST(IniFileLinks, DanglingLinkCreatesItsFileAndLoopWritesNothing) {
    TempDir dir;
    // The link names a file that does not exist yet; the save has to make that file rather than
    // replace the link.
    fs::create_symlink("made.ini", dir.file("t.ini"));
    saveOne(dir.file("t.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.file("t.ini")));
    EXPECT_EQ(dir.read("made.ini"), "[s]\nk=new\n");

    // a.ini and b.ini name each other, so following them reaches no file that could be written.
    fs::create_symlink("b.ini", dir.file("a.ini"));
    fs::create_symlink("a.ini", dir.file("b.ini"));
    saveOne(dir.file("a.ini"));
    EXPECT_EQ(fs::read_symlink(dir.file("a.ini")), "b.ini");
    EXPECT_EQ(fs::read_symlink(dir.file("b.ini")), "a.ini");
    EXPECT_FALSE(dir.exists("a.ini.tmp"));
    EXPECT_FALSE(dir.exists("b.ini.tmp"));
}

// ---- The temporary file: leftovers and saves at once

TEST(IniFileTemporary, LeftoverOfAKilledSaveIsRemovedByTheNextSave) {
    TempDir dir;
    dir.write("t.ini", "[s]\nk=old\n");
    // Nobody holds a lock on this file, just as after a kill, when the kernel releases the dead
    // process's locks. That is how a leftover differs from a save in progress.
    dir.write("t.ini.tmp", "[s]\nk=half wri");
    ::chmod(dir.file("t.ini.tmp").c_str(), 0644);
    saveOne(dir.file("t.ini"));
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=new\n");
    EXPECT_TRUE(othersIn(dir, "t.ini").empty());
}

TEST(IniFileTemporary, SaveWaitsForASaveInProgressAndLandsWhole) {
    TempDir dir;
    dir.write("t.ini", "[s]\nk=old\n");
    // Another save, half way: its temporary file created and locked.
    dir.write("t.ini.tmp", "[s]\nk=theirs\n");
    // flock needs no write access. The descriptor stays open until the rename below, because
    // closing it would release the lock and also raise the very event the watch waits for.
    const int theirs = ::open(dir.file("t.ini.tmp").c_str(), O_RDONLY);
    ASSERT_GE(theirs, 0);
    // A flock lock belongs to this one opening of the file, so a second open conflicts with it
    // even inside the same process; a thread is enough to play the other save.
    ASSERT_EQ(::flock(theirs, LOCK_EX), 0);

    // Added after the setup has opened and closed the file, so those closes are not mistaken for
    // the save's attempt.
    ClosedUnwritten tried(dir.file("t.ini.tmp"));
    ASSERT_TRUE(tried.ok());

    // Written by the thread and read after join, which orders the two accesses.
    bool saved = false;
    std::thread ours([&] { saved = Zorv::Platform::replaceFileAtomically(dir.file("t.ini"), "[s]\nk=ours\n"); });
    // Ours is waiting once it has opened the temporary file, found its lock
    // taken and closed it again (it gives up after five seconds).
    EXPECT_TRUE(tried.wait(std::chrono::seconds(4))) << "the save never tried the lock";
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=old\n") << "its temporary file is not taken over";
    // The other save ends: renamed over the target, lock released.
    ASSERT_EQ(::rename(dir.file("t.ini.tmp").c_str(), dir.file("t.ini").c_str()), 0);
    ::close(theirs);
    // With the temporary name free again, our save can make its own file and rename it over
    // theirs, so the later content wins.
    ours.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=ours\n");
    EXPECT_TRUE(othersIn(dir, "t.ini").empty());
}

// Whatever took the temporary name is removed as a name: never opened,
// followed or written through, so what it names keeps its bytes.
TEST(IniFileTemporary, LeftoverNameIsRemovedNeverWrittenThrough) {
    struct Row {
        const char* name;
        std::function<void(const TempDir&)> plant;
    } rows[] = {
        {"HardLink", [](const TempDir& d) { fs::create_hard_link(d.file("other"), d.file("t.ini.tmp")); }},
        {"SymbolicLinkToAFile", [](const TempDir& d) { fs::create_symlink(d.file("other"), d.file("t.ini.tmp")); }},
        {"SymbolicLinkToNothing", [](const TempDir& d) { fs::create_symlink(d.file("gone"), d.file("t.ini.tmp")); }},
        {"Fifo", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("t.ini.tmp").c_str(), 0600), 0); }},
        {"EmptyFolder", [](const TempDir& d) { fs::create_directory(d.file("t.ini.tmp")); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        dir.write("t.ini", "[s]\nk=old\n");
        dir.write("other", "someone else's bytes");
        r.plant(dir);
        // Called directly rather than through MyIni, for its result and for exact control of the
        // bytes.
        EXPECT_TRUE(Zorv::Platform::replaceFileAtomically(dir.file("t.ini"), "new"));
        EXPECT_EQ(dir.read("t.ini"), "new");
        // In the HardLink row both names share one inode, so even truncating the temporary file
        // would have emptied this one.
        EXPECT_EQ(dir.read("other"), "someone else's bytes");
        // Creating the temporary file through the dangling link would have made this file.
        EXPECT_FALSE(dir.exists("gone"));
        // Asks about the name itself; following it would report a dangling link as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("t.ini.tmp"))));
    }
}

// A folder with contents cannot be removed by a plain remove, and emptying it would destroy
// someone's files, so the save returns false and leaves both target and folder alone.
TEST(IniFileTemporary, FolderWithContentsInTheWayStopsTheSave) {
    TempDir dir;
    dir.write("t.ini", "[s]\nk=old\n");
    fs::create_directory(dir.file("t.ini.tmp"));
    dir.write("t.ini.tmp/inside", "keep");
    EXPECT_FALSE(Zorv::Platform::replaceFileAtomically(dir.file("t.ini"), "new"));
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=old\n");
    EXPECT_EQ(dir.read("t.ini.tmp/inside"), "keep");
}

TEST(IniFileTemporary, KilledSavesLeaveAtMostOneLeftover) {
    TempDir dir;
    const std::string target = dir.file("t.ini");
    // Large contents give the kill a chance to land in the middle of a write.
    const std::string a(200000, 'a'), b(200000, 'b');
    ASSERT_TRUE(Zorv::Platform::replaceFileAtomically(target, a));
    // The fixed seed repeats the same series of delays, though where a kill lands still depends on
    // scheduling.
    std::mt19937 random(12345);
    for (int kill = 0; kill < 60; ++kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child loops until it is killed, so it cannot run on into the parent's code. Even
            // rounds write b and odd rounds write a.
            for (;;) (void)Zorv::Platform::replaceFileAtomically(target, kill % 2 ? a : b);
        }
        // Between 0 and 19999 microseconds, so kills fall at different stages of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // The child has been waited for, so it is gone and its locks are released before the
        // folder is listed.
        const std::vector<std::string> others = othersIn(dir, "t.ini");
        // Saves share one temporary name, so leftovers cannot pile up from round to round.
        ASSERT_LE(others.size(), 1u) << "after kill " << kill;
        if (!others.empty()) {
            EXPECT_EQ(others[0], "t.ini.tmp");
        }
        const std::string now = dir.read("t.ini");
        ASSERT_TRUE(now == a || now == b) << "after kill " << kill << ": " << now.size() << " bytes";
    }
    // One undisturbed save clears what the last kill may have left.
    ASSERT_TRUE(Zorv::Platform::replaceFileAtomically(target, "done"));
    EXPECT_TRUE(othersIn(dir, "t.ini").empty());
}

TEST(IniFileTemporary, SavesFromTwoProcessesAtOnceEachLandWhole) {
    TempDir dir;
    const std::string target = dir.file("t.ini");
    // Different letters and lengths: a mixed or cut-off file equals neither content.
    const std::string contents[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    // The target exists before the children start, so the reads below do not meet a missing file.
    ASSERT_TRUE(Zorv::Platform::replaceFileAtomically(target, contents[0]));
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = ::fork();
        if (pids[i] == 0) {
            int failed = 0;
            // A failed save adds 1; the exit code then reports whether there was any failure among
            // the hundred.
            for (int n = 0; n < 100; ++n) failed += !Zorv::Platform::replaceFileAtomically(target, contents[i]);
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    bool done[2] = {false, false};
    int status[2] = {0, 0};
    auto stillRunning = [&] {
        for (int i = 0; i < 2; ++i) {
            // WNOHANG returns 0 while the child still runs, so the reading goes on. A finished
            // child is marked done because a second waitpid for it would fail.
            if (!done[i] && ::waitpid(pids[i], &status[i], WNOHANG) == pids[i]) done[i] = true;
        }
        return !done[0] || !done[1];
    };
    // Reads on purpose while both children save: the rename swaps the name in one step, so a read
    // should find one whole content or the other.
    while (stillRunning()) {
        const std::string now = dir.read("t.ini");
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << now.size() << " bytes";
    }
    for (int st : status) EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "a save failed";
    EXPECT_TRUE(othersIn(dir, "t.ini").empty());
}
