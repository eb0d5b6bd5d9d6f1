// korekta.exe in folders whose names the ANSI code page cannot hold: the
// library, zorvcfg.ini and the start batch are all taken from the real
// folder, never from a look-alike that the code page's best fit would make
// of its name. The suite runs under a western (1252) and a Slovak (1250)
// locale. (Paths over 260 characters: LongPathTest.cpp.)

#include <gtest/gtest.h>

#include <filesystem>

#include "support/KorektaProcess.h"
#include "support/SimProcess.h"
#include "support/Process.h"

// After Asio's headers, which want winsock2.h before windows.h.
#include <windows.h>

using E2E::AppFolder;
using E2E::iniFor;
using StandinTest::TempFolder;
using Zorv::Testing::fsPath;

namespace fs = std::filesystem;

namespace {

// Ľubomír Čierny\účty, and what best fit under code page 1252 makes of it.
const std::string kSlovak = "kasa\\\xC4\xBD" "ubom\xC3\xADr \xC4\x8C" "ierny\\\xC3\xBA\xC4\x8Dty";
const std::string kSlovakLookAlike = "kasa\\Lubom\xC3\xADr Cierny\\\xC3\xBA" "cty";
// Касса\Жук
const std::string kCyrillic = "\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0\\\xD0\x96\xD1\x83\xD0\xBA";

struct FolderCase {
    const char* name;
    std::string folder;
    std::string lookAlike;  // where a planted library waits; none when empty
};

class UnicodeFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    // The lifecycle test's fake library, which logs to $ZORV_FAKE_FM_LOG:
    // planted in the look-alike, it must never run.
    void plantLookAlike() {
        if (GetParam().lookAlike.empty()) return;
        const fs::path lookAlike = fsPath(tmp.file(GetParam().lookAlike));
        fs::create_directories(lookAlike);
        fs::copy_file(fsPath(Zorv::Testing::binDir()).parent_path() / "lifecycle" / "FMINTERFACEDLL.DLL",
                      lookAlike / "FMINTERFACEDLL.DLL");
        tmp.write(GetParam().lookAlike + "\\zorvcfg.ini", "[TCP]\nhost=look-alike:1\n");
    }
    std::vector<std::string> plantedLog() const { return {"ZORV_FAKE_FM_LOG=" + tmp.file("planted.log")}; }
    bool plantedRan() const { return tmp.exists("planted.log"); }
    std::string lookAlikeConfig() const {
        return GetParam().lookAlike.empty() ? "" : tmp.read(GetParam().lookAlike + "\\zorvcfg.ini");
    }

    TempFolder tmp;
};

}  // namespace

TEST_P(UnicodeFolder, GetErrorUsesTheLibraryAndConfigurationOfTheRealFolder) {
    plantLookAlike();
    StandinTest::SimProcess sim(tmp, StandinTest::withVars({"B51=1;48;0"}));
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor("127.0.0.1:1", false), "korekta", GetParam().folder);

    const E2E::Result r = app.run({"--host", sim.host(), "get-error"}, plantedLog());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1;48;0\n");
    EXPECT_FALSE(plantedRan());
    // Saved in the real folder, in the normal form.
    EXPECT_NE(app.config().find("[TCP]\nconnTimeout=2000\nhost=" + sim.host() + "\nlocalhost=0\n"),
              std::string::npos)
        << app.config();
    if (!GetParam().lookAlike.empty()) {
        EXPECT_EQ(lookAlikeConfig(), "[TCP]\nhost=look-alike:1\n");
    }
}

TEST_P(UnicodeFolder, StartBatchIsWrittenAndRunInTheRealFolder) {
    plantLookAlike();
    const unsigned short port = StandinTest::freePort();
    const std::string pidFile = tmp.file("sim.pid");
    E2E::PidFileGuard guard(pidFile);
    AppFolder app(tmp, iniFor(StandinTest::loopback(port), true, 5000), "korekta", GetParam().folder);
    fs::create_directories(fsPath(app.file("PPEKK")));
    // Started by the batch from its own folder, by a path without letters
    // the console's code page might lack.
    tmp.write(GetParam().folder + "\\PPEKK\\EKasaPPEKK_2.bat",
              "@echo off\r\n\"" + Zorv::Testing::programPath("ppekk-sim") + "\" --listen " +
                  StandinTest::loopback(port) + " --pid-file \"" + pidFile + "\"\r\n");

    const E2E::Result r = app.run({"connect"}, plantedLog());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    EXPECT_TRUE(fs::exists(fsPath(app.file("PPEKK\\start_PPEKK.bat"))));
    EXPECT_FALSE(plantedRan());
    if (!GetParam().lookAlike.empty()) {
        EXPECT_FALSE(fs::exists(fsPath(tmp.file(GetParam().lookAlike + "\\PPEKK"))));
    }
}

TEST_P(UnicodeFolder, MissingLibraryNamesTheFolderAsItIs) {
    plantLookAlike();
    AppFolder app(tmp, "", "korekta", GetParam().folder);
    fs::remove(fsPath(app.file("FMINTERFACEDLL.DLL")));

    const E2E::Result r = app.run({"connect"}, plantedLog());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Interface library FMINTERFACEDLL.DLL could not be loaded from folder " + app.path() + " (", 0),
              0u)
        << r.err;
    EXPECT_FALSE(plantedRan());
}

INSTANTIATE_TEST_SUITE_P(Folders, UnicodeFolder,
                         ::testing::Values(FolderCase{"Slovak", kSlovak, kSlovakLookAlike},
                                           FolderCase{"Cyrillic", kCyrillic, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnicodeArguments, SlovakLettersReachThePpekkInWindows1250) {
    TempFolder tmp;
    StandinTest::SimProcess sim(tmp, {});
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host(), false));
    const E2E::Result r = app.run({"fix-error", "\xC4\x8D" "as \xC5\xA5" "ava \xC4\xBD"});
    // The simulator takes no such record (253), and says so in the same letters.
    EXPECT_NE(r.err.find("korektaBloku(1,\xC4\x8D" "as \xC5\xA5" "ava \xC4\xBD)"), std::string::npos) << r.err;
    bool found = false;
    for (const std::string& line : sim.journal()) found |= line == "korektaBloku 1 \"\\xE8as \\x9Dava \\xBC\"";
    EXPECT_TRUE(found);
}

TEST(UnicodeArguments, WhatWindows1250CannotHoldIsRefused) {
    TempFolder tmp;
    StandinTest::SimProcess sim(tmp, {});
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor(sim.host(), false));
    struct Row {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{"fix-error", "\xD0\x96uk"}, "korekta: CODE: U+0416 (character 1) has no Windows-1250 form"},
        {{"--host", "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1:31001", "connect"}, "korekta: --host: expected HOST:PORT"},
    };
    for (const Row& row : rows) {
        const E2E::Result r = app.run(row.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.substr(0, row.says.size()), row.says) << r.err;
    }
    EXPECT_EQ(app.config(), iniFor(sim.host(), false)) << "nothing saved";
    for (const std::string& line : sim.journal()) EXPECT_EQ(line.find("korektaBloku"), std::string::npos) << line;
}

TEST(UnicodeArguments, ReadOnlyConfigurationMakesKorektaSaySoAndSucceed) {
    TempFolder tmp;
    StandinTest::SimProcess sim(tmp, {});
    ASSERT_TRUE(sim.isRunning());
    AppFolder app(tmp, iniFor("127.0.0.1:1", false));
    ASSERT_TRUE(SetFileAttributesW(fsPath(app.file("zorvcfg.ini")).c_str(), FILE_ATTRIBUTE_READONLY));
    const E2E::Result r = app.run({"--host", sim.host(), "connect"});
    SetFileAttributesW(fsPath(app.file("zorvcfg.ini")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Opened\n");
    EXPECT_EQ(r.err, "korekta: the host was not saved: " + app.file("zorvcfg.ini") +
                         " could not be written (a read-only file or folder?)\n");
}
