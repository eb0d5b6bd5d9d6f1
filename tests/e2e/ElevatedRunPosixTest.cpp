// A run as root loads the interface library and runs a start batch only
// when root alone can change them and the folders on their way; the same
// files serve a run that is not root. korekta runs as root (the test
// command's user) and, through setpriv, as nobody.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
};

const std::string kLibrary = "libFMInterfaceDLL.so";

}  // namespace

// The library: refused as root with its text, exit code 5 and a journal
// line; the same library used by nobody.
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
         "every user (others) can change "},
        {"another user owns a folder above",
         [](const AppFolder&, const std::string& above) {
             EXPECT_EQ(::chown(above.c_str(), kNobody, kNobody), 0);
             return above + ", a folder on its path";
         },
         "user nobody (uid 65534) can change "},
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
        EXPECT_NE(app.read("korekta-bloku.log").find("get-error -> error: Refused to load"), std::string::npos)
            << app.read("korekta-bloku.log");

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
        // The interpreter leaves a mark where nobody may write too, and
        // ends as a batch that found no EKasaPPEKK_2.bat.
        const std::string marks = tmp.file("marks");
        std::filesystem::create_directory(marks);
        ::chmod(marks.c_str(), 0777);
        tmp.write("cmd.sh", "#!/bin/sh\necho ran > '" + marks + "/interpreter'\nexit 2\n");
        ::chmod(tmp.file("cmd.sh").c_str(), 0755);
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
