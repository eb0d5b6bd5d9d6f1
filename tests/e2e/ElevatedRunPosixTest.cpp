// A run as root loads the interface library, runs a start batch and its
// interpreter, reads zorvcfg.ini and writes into their folders only when
// root alone can change them and the folders on their way; the same files
// serve a run that is not root. korekta runs as root (the test command's
// user) and, through setpriv, as nobody.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/Processes.h"
#include "support/KorektaProcess.h"
#include "support/Process.h"
#include "support/SimProcess.h"

using namespace StandinTest;
using E2E::AppFolder;
using E2E::iniFor;

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kUntrustedFile = 5;

// korekta of `app` with `args`, as nobody: the same binary, the same
// files, no root.
E2E::Result runAsNobody(const TempFolder& tmp, const AppFolder& app, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
    std::vector<std::string> all{"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                                 "--clear-groups", app.file("korekta")};
    all.insert(all.end(), args.begin(), args.end());
    Zorv::Testing::ProcessOptions options;
    options.env = env;
    const auto r = Zorv::Testing::runToEnd("/usr/bin/setpriv", all, tmp.path(), options);
    return {r.exitCode, r.out, r.err};
}

bool isRoot() { return ::geteuid() == 0; }

void chmodAdd(const std::string& path, mode_t bits) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), (st.st_mode & 07777) | bits), 0) << path;
}

struct Fault {
    const char* name;
    // Plants the fault in the app folder (`app`), whose parent is `above`;
    // returns the object the refusal names.
    std::function<std::string(const AppFolder& app, const std::string& above)> plant;
    // What the refusal says of it.
    std::string account;
    // The program folder itself fails the rule: nothing is written there,
    // the journal included.
    bool folderFails = false;
};

const std::string kLibrary = "libFMInterfaceDLL.so";

// An interpreter, `tmp`/cmd.sh, that leaves a mark (marks/interpreter)
// where nobody may write too, and ends as a batch that found no
// EKasaPPEKK_2.bat; returns the marks' folder.
std::string markingInterpreter(const TempFolder& tmp) {
    const std::string marks = tmp.file("marks");
    std::filesystem::create_directory(marks);
    ::chmod(marks.c_str(), 0777);
    tmp.write("cmd.sh", "#!/bin/sh\necho ran >> '" + marks + "/interpreter'\nexit 2\n");
    ::chmod(tmp.file("cmd.sh").c_str(), 0755);
    return marks;
}

}  // namespace

// The library: refused as root with its text, exit code 5 and a journal
// line (none where the program folder itself fails: nothing is written
// there); the same library used by nobody.
TEST(ElevatedRun, LibraryOthersCanChangeIsRefusedAsRootAndUsedOtherwise) {
    if (!isRoot()) GTEST_SKIP() << "needs root";
    const std::vector<Fault> faults = {
        {"others may write the library",
         [](const AppFolder& app, const std::string&) {
             chmodAdd(app.file(kLibrary), S_IWOTH);
             return app.file(kLibrary);
         },
         "every user (others) can change "},
        {"its group may write the library",
         [](const AppFolder& app, const std::string&) {
             chmodAdd(app.file(kLibrary), S_IWGRP);
             return app.file(kLibrary);
         },
         "group root (gid 0) can change "},
        {"another user owns the library",
         [](const AppFolder& app, const std::string&) {
             EXPECT_EQ(::chown(app.file(kLibrary).c_str(), kNobody, kNobody), 0);
             return app.file(kLibrary);
         },
         "user nobody (uid 65534) can change "},
        {"others may add files to its folder",
         [](const AppFolder& app, const std::string&) {
             chmodAdd(app.path(), S_IWOTH);
             return app.path() + ", the folder that holds it";
         },
         "every user (others) can change ", true},
        {"another user owns a folder above",
         [](const AppFolder&, const std::string& above) {
             EXPECT_EQ(::chown(above.c_str(), kNobody, kNobody), 0);
             return above + ", a folder on its path";
         },
         "user nobody (uid 65534) can change ", true},
        {"the library is a link to a file another user owns",
         [](const AppFolder& app, const std::string& above) {
             const std::string elsewhere = above + "/elsewhere.so";
             std::filesystem::rename(app.file(kLibrary), elsewhere);
             std::filesystem::create_symlink(elsewhere, app.file(kLibrary));
             EXPECT_EQ(::chown(elsewhere.c_str(), kNobody, kNobody), 0);
             return elsewhere;
         },
         "user nobody (uid 65534) can change "},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempFolder tmp;
        SimProcess sim(tmp, withVars({"B51=1;7;0;0"}));
        ASSERT_TRUE(sim.isRunning());
        const std::string above = tmp.file("desk");
        std::filesystem::create_directory(above);
        const AppFolder app(tmp, iniFor(sim.host(), false), "korekta", "desk/app");
        const std::string object = fault.plant(app, above);

        const E2E::Result root = app.run({"get-error"});
        EXPECT_EQ(root.exitCode, kUntrustedFile) << root.err;
        EXPECT_EQ(root.out, "");
        EXPECT_EQ(root.err.rfind("Refused to load " + app.file(kLibrary) + " as root: " + fault.account + object +
                                     " (",
                                 0),
                  0u)
            << root.err;
        EXPECT_NE(root.err.find("To fix it, as root: ch"), std::string::npos) << root.err;
        if (fault.folderFails) {
            EXPECT_FALSE(std::filesystem::exists(app.file("korekta-bloku.log")));
        } else {
            EXPECT_NE(app.read("korekta-bloku.log").find("get-error -> error: Refused to load"), std::string::npos)
                << app.read("korekta-bloku.log");
        }

        const E2E::Result nobody = runAsNobody(tmp, app, {"--no-journal", "get-error"});
        EXPECT_EQ(nobody.exitCode, 0) << nobody.err;
        EXPECT_EQ(nobody.out, "1;7;0;0\n");
    }
}

// status says it with the same exit code, in its one line and in JSON.
TEST(ElevatedRun, StatusTellsTheRefusalWithItsExitCode) {
    if (!isRoot()) GTEST_SKIP() << "needs root";
    TempFolder tmp;
    const AppFolder app(tmp, iniFor("127.0.0.1:1", false));
    chmodAdd(app.file(kLibrary), S_IWOTH);
    const E2E::Result line = app.run({"status", "--no-recovery"});
    EXPECT_EQ(line.exitCode, kUntrustedFile);
    EXPECT_EQ(line.out.rfind("Refused to load " + app.file(kLibrary) + " as root: ", 0), 0u) << line.out;
    const E2E::Result json = app.run({"--json", "status", "--no-recovery"});
    EXPECT_EQ(json.exitCode, kUntrustedFile);
    EXPECT_NE(json.out.find("\"exitCode\":5"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"class\":\"UntrustedFileError\""), std::string::npos) << json.out;
}

// The start batches: as root neither runs while others can change it or
// the PPEKK folder; as nobody the interpreter runs them.
TEST(ElevatedRun, StartBatchOthersCanChangeIsRefusedAsRootAndRunOtherwise) {
    if (!isRoot()) GTEST_SKIP() << "needs root";
    const std::vector<Fault> faults = {
        {"others may write start_PPEKK.bat",
         [](const AppFolder& app, const std::string&) {
             chmodAdd(app.file("PPEKK/start_PPEKK.bat"), S_IWOTH);
             return app.file("PPEKK/start_PPEKK.bat");
         },
         "every user (others) can change "},
        {"another user owns EKasaPPEKK_2.bat",
         [](const AppFolder& app, const std::string&) {
             EXPECT_EQ(::chown(app.file("PPEKK/EKasaPPEKK_2.bat").c_str(), kNobody, kNobody), 0);
             return app.file("PPEKK/EKasaPPEKK_2.bat");
         },
         "user nobody (uid 65534) can change "},
        {"its group may add files to the PPEKK folder",
         [](const AppFolder& app, const std::string&) {
             chmodAdd(app.file("PPEKK"), S_IWGRP);
             return app.file("PPEKK") + ", the folder that holds it";
         },
         "group root (gid 0) can change "},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempFolder tmp;
        E2E::RefusingPort refusing;
        const std::string marks = markingInterpreter(tmp);
        const std::string comspec = "COMSPEC=" + tmp.file("cmd.sh");
        const std::string above = tmp.file("desk");
        std::filesystem::create_directory(above);
        const AppFolder app(tmp, iniFor(loopback(refusing.port()), true, 300), "korekta",
                            "desk/app");
        std::filesystem::create_directory(app.file("PPEKK"));
        app.write("PPEKK/start_PPEKK.bat", "@ECHO OFF\r\nexit /B 2");
        app.write("PPEKK/EKasaPPEKK_2.bat", "@ECHO OFF\r\n");
        const std::string object = fault.plant(app, above);

        const E2E::Result root = app.run({"connect"}, {comspec});
        EXPECT_EQ(root.exitCode, kUntrustedFile) << root.err;
        EXPECT_EQ(root.err.rfind("Refused to run ", 0), 0u) << root.err;
        EXPECT_NE(root.err.find(" as root: " + fault.account + object + " ("), std::string::npos) << root.err;
        EXPECT_FALSE(std::filesystem::exists(marks + "/interpreter")) << "the interpreter ran";

        const E2E::Result nobody = runAsNobody(tmp, app, {"--no-journal", "connect"}, {comspec});
        EXPECT_EQ(nobody.exitCode, 1) << nobody.err;
        EXPECT_EQ(nobody.err, "Start bat responded with error: 2\n");
        EXPECT_TRUE(std::filesystem::exists(marks + "/interpreter")) << "the interpreter did not run";
    }
}

namespace {

// Every object under `root` but those under `skipped` and the test's own
// record of korekta's output: its kind, owner, mode, and its bytes (a
// link: what it names), to tell whether a run created or changed anything
// there.
std::map<std::string, std::string> snapshot(const std::string& root, const std::string& skipped) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> objects;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (path == root + "/korekta.out" || path == root + "/korekta.err") continue;
        if (path == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
        if (S_ISLNK(st.st_mode)) {
            facts += fs::read_symlink(path).string();
        } else if (S_ISREG(st.st_mode)) {
            facts += Zorv::Testing::readFile(path);
        }
        objects[path] = facts;
    }
    return objects;
}

// What a case plants, in a program folder `app` whose PPEKK does not
// answer (localhost=1), with `rootOnly` a folder only root may enter and
// `open` one every user may write.
struct Plant {
    const AppFolder& app;
    std::string rootOnly;
    std::string open;
    std::string interpreter;
};

struct Refusal {
    const char* name;
    // Plants the fault; returns the object the refusal names, as its text
    // shows it.
    std::function<std::string(const Plant& at)> plant;
    // korekta's command.
    std::vector<std::string> args;
    // "Refused to <use> <subject> as root: <account> can change <object>".
    const char* use;
    std::function<std::string(const Plant& at)> subject;
    std::string account;
    // A run as nobody: the exit code it has always had.
    int nobodyExitCode;
};

std::string library(const Plant& at) { return at.app.file(kLibrary); }
std::string configuration(const Plant& at) { return at.app.file("zorvcfg.ini"); }
std::string startBatch(const Plant& at) { return at.app.file("PPEKK/start_PPEKK.bat"); }

void linkAsNobody(const std::string& target, const std::string& link) {
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0) << link;
}

const std::vector<std::string> kStatus{"--no-recovery", "status"};

}  // namespace

// As root each case is refused with exit code 5, its file or folder named,
// and nothing made or changed outside the program folder; as nobody the
// same files do what they always did.
TEST(ElevatedRun, RefusesWhatACashierCouldHavePlacedAndWritesNothingThrough) {
    if (!isRoot()) GTEST_SKIP() << "needs root";
    const std::vector<Refusal> cases = {
        {"the library missing in a folder others may write",
         [](const Plant& at) {
             std::filesystem::remove(library(at));
             chmodAdd(at.app.path(), S_IWOTH);
             return at.app.path() + ", the folder that holds it (add, delete or rename what is in it)";
         },
         kStatus, "load", library, "every user (others)", 4},
        {"a dangling link at the library's name, to a folder others may write",
         [](const Plant& at) {
             std::filesystem::remove(library(at));
             std::filesystem::create_symlink(at.open + "/" + kLibrary, library(at));
             return library(at) + " (it cannot be resolved: No such file or directory)";
         },
         kStatus, "load", library, "an account it cannot tell", 4},
        {"a cashier's link at the library's name, to a root-only library",
         [](const Plant& at) {
             std::filesystem::rename(library(at), at.rootOnly + "/" + kLibrary);
             linkAsNobody(at.rootOnly + "/" + kLibrary, library(at));
             return library(at) + " (owns it)";
         },
         kStatus, "load", library, "user nobody (uid 65534)", 4},
        {"zorvcfg.ini a cashier's link to a missing root-only file",
         [](const Plant& at) {
             std::filesystem::remove(configuration(at));
             linkAsNobody(at.rootOnly + "/zorvcfg.ini", configuration(at));
             return configuration(at) + " (owns it)";
         },
         kStatus, "read", configuration, "user nobody (uid 65534)", 3},
        {"zorvcfg.ini a cashier's link to an existing root-only file",
         [](const Plant& at) {
             std::filesystem::rename(configuration(at), at.rootOnly + "/zorvcfg.ini");
             linkAsNobody(at.rootOnly + "/zorvcfg.ini", configuration(at));
             return configuration(at) + " (owns it)";
         },
         kStatus, "read", configuration, "user nobody (uid 65534)", 3},
        {"zorvcfg.ini that others may write",
         [](const Plant& at) {
             chmodAdd(configuration(at), S_IWOTH);
             return configuration(at) + " (write it)";
         },
         kStatus, "read", configuration, "every user (others)", 3},
        {"PPEKK a cashier's link to a root-only folder",
         [](const Plant& at) {
             std::filesystem::create_directory(at.rootOnly + "/PPEKK");
             linkAsNobody(at.rootOnly + "/PPEKK", at.app.file("PPEKK"));
             return at.app.file("PPEKK") + ", the folder that holds it (owns it)";
         },
         {"connect"}, "run", startBatch, "user nobody (uid 65534)", 1},
        {"the interpreter others may write",
         [](const Plant& at) {
             chmodAdd(at.interpreter, S_IWOTH);
             return at.interpreter + " (write it)";
         },
         {"connect"}, "run", [](const Plant& at) { return at.interpreter; }, "every user (others)", 1},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        E2E::RefusingPort refusing;
        const std::string host = loopback(refusing.port());
        const std::string marks = markingInterpreter(tmp);
        const std::string comspec = "COMSPEC=" + tmp.file("cmd.sh");
        std::filesystem::create_directory(tmp.file("desk"));
        const AppFolder app(tmp, iniFor(host, true, 300), "korekta", "desk/app");
        const Plant at{app, tmp.file("root-only"), tmp.file("open"), tmp.file("cmd.sh")};
        std::filesystem::create_directory(at.rootOnly);
        ::chmod(at.rootOnly.c_str(), 0700);
        std::filesystem::create_directory(at.open);
        ::chmod(at.open.c_str(), 0777);
        const std::string object = c.plant(at);

        const auto before = snapshot(tmp.path(), app.path());
        const E2E::Result root = app.run(c.args, {comspec});
        EXPECT_EQ(root.exitCode, kUntrustedFile) << root.err;
        const std::string text = root.out + root.err;
        EXPECT_EQ(text.rfind("Refused to " + std::string(c.use) + " " + c.subject(at) + " as root: " + c.account +
                                 " can change " + object + ". ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("To fix it, as root: "), std::string::npos) << text;
        EXPECT_EQ(snapshot(tmp.path(), app.path()), before) << "made or changed outside the program folder";
        EXPECT_FALSE(std::filesystem::exists(marks + "/interpreter")) << "the interpreter ran";

        // The host given, so that no default address is ever asked.
        std::vector<std::string> args{"--no-journal", "--host", host};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const E2E::Result nobody = runAsNobody(tmp, app, args, {comspec});
        EXPECT_EQ(nobody.exitCode, c.nobodyExitCode) << nobody.out << nobody.err;
    }
}

// A cashier renames a library of their own in and out of the program
// folder (theirs to write) while root runs status again and again: no run
// ever loads it. The same library, left in place, runs for nobody.
TEST(ElevatedRun, APlantedLibraryRenamedInAndOutNeverRunsAsRoot) {
    if (!isRoot()) GTEST_SKIP() << "needs root";
    constexpr int kRuns = 200;
    constexpr auto kLongest = std::chrono::seconds(30);
    TempFolder tmp;
    E2E::RefusingPort refusing;
    const std::string marks = tmp.file("marks");
    std::filesystem::create_directory(marks);
    ::chmod(marks.c_str(), 0777);
    const std::string mark = "ZORV_TEST_PLANTED_MARK=" + marks + "/planted";
    const AppFolder app(tmp, iniFor(loopback(refusing.port()), false), "korekta", "desk/app");
    std::filesystem::remove(app.file(kLibrary));
    EXPECT_EQ(::chown(app.path().c_str(), kNobody, kNobody), 0);
    const std::string planted = app.file("planted.so");
    std::filesystem::copy_file(Zorv::Testing::binDir() + "/zorv-test-planted.so", planted);
    EXPECT_EQ(::chown(planted.c_str(), kNobody, kNobody), 0);

    // The planted library does run when loaded.
    std::filesystem::rename(planted, app.file(kLibrary));
    const E2E::Result once = runAsNobody(tmp, app, {"--no-journal", "--no-recovery", "status"}, {mark});
    ASSERT_TRUE(std::filesystem::exists(marks + "/planted")) << once.out << once.err;
    std::filesystem::remove(marks + "/planted");
    std::filesystem::rename(app.file(kLibrary), planted);

    // The cashier: renames it in and out until told to stop.
    const pid_t cashier = ::fork();
    ASSERT_GE(cashier, 0);
    if (cashier == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        const std::string in = app.file(kLibrary);
        for (;;) {
            (void)::rename(planted.c_str(), in.c_str());
            (void)::rename(in.c_str(), planted.c_str());
        }
    }
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    int refused = 0;
    while (runs < kRuns && std::chrono::steady_clock::now() - start < kLongest) {
        const E2E::Result r = app.run({"--no-recovery", "status"}, {mark});
        ++runs;
        if (r.exitCode == kUntrustedFile) ++refused;
        EXPECT_EQ(r.exitCode, kUntrustedFile) << r.out << r.err;
        if (std::filesystem::exists(marks + "/planted")) break;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ::kill(cashier, SIGKILL);
    ::waitpid(cashier, nullptr, 0);
    std::printf("%d runs as root in %lld ms, %d refused\n", runs, static_cast<long long>(took.count()), refused);
    EXPECT_FALSE(std::filesystem::exists(marks + "/planted")) << "the planted library ran as root";
    EXPECT_GE(runs, 10);
}
