/*
 * Checks the life of a Config record against a real zorvcfg.ini in a temporary folder:
 * construction leaves it zeroed, load fills it and rewrites the file, and the destructor saves it.
 * Many tests therefore close the record in an inner block before they read the file again. The
 * value table runs one file text per case through that same path, and other tests cover refused
 * hosts, failed saves and UTF-16 input. The last tests check the hex byte list parser and the
 * functions that find the program's folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "config/Config.h"
#include "platform/ExeFolder.h"
#include "config/HexBytes.h"
#include "platform/Files.h"
#include "support/DefaultConfigFile.h"
#include "support/TempDir.h"

using Zorv::Config;
using Zorv::Testing::TempDir;

// Construction alone reads no file and sets no defaults: devNum is 0 here, while load would make
// it 1.
TEST(Config, NewRecordIsZeroed) {
    TempDir dir;
    Config c(dir.path());
    EXPECT_EQ(c.host, "");
    EXPECT_FALSE(c.loaded);
    EXPECT_FALSE(c.localhost);
    EXPECT_EQ(c.devNum, 0);
    EXPECT_EQ(c.startupDelay, 0u);
}

TEST(Config, NoFileGivesDefaultsEmptyRewriteThenFullSave) {
    TempDir dir;
    {
        // The block ends the record's life before the last check, because the full file is written
        // only by the save in the destructor.
        Config c(dir.path());
        c.load();
        EXPECT_EQ(c.host, "127.0.0.1:30000");
        EXPECT_EQ(c.devNum, 1);
        EXPECT_EQ(c.rowNum, 0);
        EXPECT_TRUE(c.localhost);
        EXPECT_TRUE(c.payer);
        EXPECT_FALSE(c.configured);
        EXPECT_EQ(c.baud, 115200u);
        EXPECT_EQ(c.connTimeout, 15000u);
        EXPECT_EQ(c.readTimeout, 15000u);
        EXPECT_EQ(c.startupDelay, 5000u);
        EXPECT_EQ(c.cfgPass, ZORV_TEST_DEFAULT_CFG_PASS);
        // The extra parentheses keep the commas of the array type and its values from being taken
        // as separate macro arguments.
        EXPECT_EQ((c.barcodeParams), (std::array<std::int32_t, 4>{2, 1, 0x28, 2}));
        EXPECT_TRUE(c.loaded);
        // load rewrites the file but adds no key.
        EXPECT_EQ(dir.read("zorvcfg.ini"), "");
    }
    EXPECT_EQ(dir.read("zorvcfg.ini"), Zorv::Testing::kDefaultConfigFile);
}

TEST(Config, LoadRunsOnce) {
    TempDir dir;
    Config c(dir.path());
    c.load();
    // The file changes behind a loaded record. The second load must not read it, so devNum stays
    // at the default 1 and does not become 9.
    dir.write("zorvcfg.ini", "[GENERAL]\ndevNum=9\n");
    c.load();
    EXPECT_EQ(c.devNum, 1);
}

// One file text, a check on the loaded fields, and a line expected after the save. The name
// becomes the test's name, so it must be unique and hold only letters, digits or underscores.
struct ValueCase {
    const char* name;
    const char* file;
    std::function<void(const Config&)> check;
    const char* savedLine;  // a line the save must write, or null
};

class ConfigValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConfigValues, ReadAndSaved) {
    TempDir dir;
    dir.write("zorvcfg.ini", GetParam().file);
    {
        // The check runs on the live record; the block then ends it, so the file read below holds
        // what the destructor saved.
        Config c(dir.path());
        c.load();
        GetParam().check(c);
    }
    if (GetParam().savedLine) {
        EXPECT_NE(dir.read("zorvcfg.ini").find(GetParam().savedLine), std::string::npos)
            << dir.read("zorvcfg.ini");
    }
}

// Range cases come in pairs around a bound: a delay of 120000 is kept, 120001 gives 5000. A saved
// line shows that the default also replaces the unusable value in the file. The journal cases
// include the next section's header in that line, to show that nothing else was added under [LOG].
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigValues,
    ::testing::Values(
        // A number outside what its field holds or means is one that does
        // not read: the default.
        ValueCase{"DevNumBeyond16BitsIsDefault", "[GENERAL]\ndevNum=70000\n", [](const Config& c) { EXPECT_EQ(c.devNum, 1); },
                  "devNum=1\n"},
        ValueCase{"DevNumAbove32767IsDefault", "[GENERAL]\ndevNum=40000\n", [](const Config& c) { EXPECT_EQ(c.devNum, 1); },
                  "devNum=1\n"},
        ValueCase{"RowNumLeast16Bits", "[GENERAL]\nrowNum=-32768\n", [](const Config& c) { EXPECT_EQ(c.rowNum, -32768); },
                  "rowNum=-32768\n"},
        ValueCase{"GraphicHeaderBelow16BitsIsDefault", "[GENERAL]\ngraphicHeader=-32769\n",
                  [](const Config& c) { EXPECT_EQ(c.graphicHeader, 0); }, "graphicHeader=0\n"},
        ValueCase{"NegativeDelayIsDefault", "[PPEKK]\nstartupDelay=-1\n",
                  [](const Config& c) { EXPECT_EQ(c.startupDelay, 5000u); }, "startupDelay=5000\n"},
        ValueCase{"DelayAtTheBound", "[PPEKK]\nstartupDelay=120000\n",
                  [](const Config& c) { EXPECT_EQ(c.startupDelay, 120000u); }, "startupDelay=120000\n"},
        ValueCase{"DelayPastTheBoundIsDefault", "[PPEKK]\nstartupDelay=120001\n",
                  [](const Config& c) { EXPECT_EQ(c.startupDelay, 5000u); }, "startupDelay=5000\n"},
        ValueCase{"DelayZeroProbesOnce", "[PPEKK]\nstartupDelay=0\n",
                  [](const Config& c) { EXPECT_EQ(c.startupDelay, 0u); }, "startupDelay=0\n"},
        ValueCase{"ZeroConnectTimeoutIsDefault", "[TCP]\nconnTimeout=0\n",
                  [](const Config& c) { EXPECT_EQ(c.connTimeout, 15000u); }, "connTimeout=15000\n"},
        ValueCase{"HugeReadTimeoutIsDefault", "[TCP]\nreadTimeout=2147483647\n",
                  [](const Config& c) { EXPECT_EQ(c.readTimeout, 15000u); }, "readTimeout=15000\n"},
        ValueCase{"NegativeBaudIsDefault", "[COM]\nbaud=-9600\n", [](const Config& c) { EXPECT_EQ(c.baud, 115200u); },
                  "baud=115200\n"},
        ValueCase{"DelayBeyondInt32FallsBack", "[PPEKK]\nstartupDelay=4294967295\n",
                  [](const Config& c) { EXPECT_EQ(c.startupDelay, 5000u); }, "startupDelay=5000\n"},
        ValueCase{"LocalhostTrueWordIsDefault", "[TCP]\nlocalhost=true\n", [](const Config& c) { EXPECT_TRUE(c.localhost); },
                  nullptr},
        ValueCase{"LocalhostTwoIsDefault", "[TCP]\nlocalhost=2\n", [](const Config& c) { EXPECT_TRUE(c.localhost); }, nullptr},
        ValueCase{"LocalhostZero", "[TCP]\nlocalhost=0\n", [](const Config& c) { EXPECT_FALSE(c.localhost); },
                  "localhost=0\n"},
        ValueCase{"BarcodeWithoutPrefix", "[GENERAL]\nbarcodeParams=2,1,28,2\n",
                  [](const Config& c) {
                      // Numbers without 0x are hexadecimal too: 28 is read as 0x28, which is 40,
                      // and the save writes the prefix.
                      EXPECT_EQ((c.barcodeParams), (std::array<std::int32_t, 4>{2, 1, 0x28, 2}));
                  },
                  "barcodeParams=0x02,0x01,0x28,0x02\n"},
        ValueCase{"BarcodeFirstByteFF", "[GENERAL]\nbarcodeParams=0x1FF,0x2,0x3,0x4\n",
                  [](const Config& c) {
                      // 0x1FF is cut to its low byte 0xFF, which is held as the signed value -1
                      // and so saved as 0xffffffff. The small bytes are saved with two digits.
                      EXPECT_EQ((c.barcodeParams), (std::array<std::int32_t, 4>{-1, 2, 3, 4}));
                  },
                  "barcodeParams=0xffffffff,0x02,0x03,0x04\n"},
        ValueCase{"BarcodeThreeBytesFallsBack", "[GENERAL]\nbarcodeParams=0x02,0x01,0x28\n",
                  [](const Config& c) {
                      // A list that is present but not four bytes long falls back to 2, 0, 0x32,
                      // 3. This differs from the default for a missing key, which is 2, 1, 0x28,
                      // 2.
                      EXPECT_EQ((c.barcodeParams), (std::array<std::int32_t, 4>{2, 0, 0x32, 3}));
                  },
                  "barcodeParams=0x02,0x00,0x32,0x03\n"},
        ValueCase{"BarcodeEmptyFallsBack", "[GENERAL]\nbarcodeParams=\n",
                  [](const Config& c) {
                      // An empty value counts as a present list of no bytes, not as a missing key,
                      // so it takes the same fallback as three bytes.
                      EXPECT_EQ((c.barcodeParams), (std::array<std::int32_t, 4>{2, 0, 0x32, 3}));
                  },
                  "barcodeParams=0x02,0x00,0x32,0x03\n"},
        ValueCase{"PrinterTypeCarried", "[GENERAL]\nprinterType=3\n", [](const Config& c) { EXPECT_EQ(c.printerType, 3); },
                  "printerType=3\n"},
        ValueCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[GENERAL]\ndevNum=7\n", [](const Config& c) { EXPECT_EQ(c.devNum, 7); },
                  "devNum=7\n"},
        // The journal's key is optional: kept as it stands, never added.
        ValueCase{"JournalZeroTurnsItOff", "[LOG]\njournal=0\n", [](const Config& c) { EXPECT_FALSE(c.journal); },
                  "[LOG]\njournal=0\n[PPEKK]\n"},
        ValueCase{"JournalOne", "[LOG]\njournal=1\n", [](const Config& c) { EXPECT_TRUE(c.journal); },
                  "[LOG]\njournal=1\n[PPEKK]\n"},
        ValueCase{"JournalWordIsDefault", "[LOG]\njournal=off\n", [](const Config& c) { EXPECT_TRUE(c.journal); },
                  "[LOG]\njournal=off\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What could not be used is told once per key, with what it held, and the
// default goes into the file at once, where the interface library reads
// the same keys.
TEST(Config, ValuesThatCannotBeUsedAreToldAndReplacedAtLoad) {
    TempDir dir;
    dir.write("zorvcfg.ini",
              "[PPEKK]\nstartupDelay=-5\n[TCP]\nconnTimeout=abc\nreadTimeout=15000\nlocalhost=yes\n"
              "[GENERAL]\ndevNum=70000\nbarcodeParams=1,2\ncfgPass=\x01Secret\n");
    Config c(dir.path());
    c.load();
    // The notes follow the order in which load checks the keys, not the order in the file: devNum
    // comes first although [PPEKK] opens the file. readTimeout held a usable value and gets no
    // note.
    EXPECT_EQ(c.loadNotes,
              (std::vector<std::string>{
                  "zorvcfg.ini: [GENERAL] devNum \"70000\" is not from -32768 to 32767: the default 1 is used",
                  "zorvcfg.ini: [TCP] connTimeout \"abc\" is not a number: the default 15000 is used",
                  "zorvcfg.ini: [TCP] localhost \"yes\" is neither 0 nor 1: the default 1 is used",
                  "zorvcfg.ini: [PPEKK] startupDelay \"-5\" is not from 0 to 120000: the default 5000 is used",
                  "zorvcfg.ini: [GENERAL] barcodeParams \"1,2\" is not four bytes: the default 0x02,0x00,0x32,0x03 is "
                  "used"}));
    // Read while the record is still alive, so this is load's own rewrite. Sections and keys come
    // out sorted, the defaults stand in for the unusable values, cfgPass keeps its bytes, and keys
    // the file lacked, such as rowNum, are not added.
    EXPECT_EQ(dir.read("zorvcfg.ini"),
              "[GENERAL]\nbarcodeParams=0x02,0x00,0x32,0x03\ncfgPass=\x01Secret\ndevNum=1\n[PPEKK]\nstartupDelay=5000\n"
              "[TCP]\nconnTimeout=15000\nlocalhost=1\nreadTimeout=15000\n");
    EXPECT_TRUE(c.hostRefusal.empty());
}

// A host the address rule refuses is kept as it stands (no save loses
// it), told with the file and the key, and never used.
TEST(Config, AHostThatFailsTheAddressRuleIsRefusedAndKept) {
    // Hosts with shell characters, a path, ports just outside 1 to 65535, a name far too long, and
    // control bytes after an otherwise good address.
    const std::string hosts[] = {
        "127.0.0.1&echo INJECTED>injected.txt&rem :9",
        "kasa;reboot:30000",
        "..\\..\\share:30000",
        "127.0.0.1:0",
        "127.0.0.1:65536",
        std::string(5000, 'a') + ":30000",
        "127.0.0.1:30000\x01\x1B[2J",
    };
    for (const std::string& host : hosts) {
        TempDir dir;
        dir.write("zorvcfg.ini", "[TCP]\nhost=" + host + "\n");
        {
            Config c(dir.path());
            c.load();
            // The field keeps the refused text unchanged, so the save at the end of the block can
            // write it back. A caller learns of the refusal from hostRefusal, not from an empty
            // host.
            EXPECT_EQ(c.host, host);
            const std::string start = c.filePath() + ": [TCP] host \"";
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(c.hostRefusal.rfind(start, 0), 0u) << c.hostRefusal;
            EXPECT_NE(c.hostRefusal.find(" is refused: expected HOST:PORT"), std::string::npos) << c.hostRefusal;
            // The 400 bytes leave room for the fixed wording and a shortened value; the host of
            // 5006 bytes would exceed them if shown whole.
            EXPECT_LT(c.hostRefusal.size(), c.filePath().size() + 400) << "a long value is cut";
            for (unsigned char ch : c.hostRefusal) EXPECT_GE(ch, 0x20) << "no control byte is shown as it is";
            EXPECT_EQ(c.loadNotes, std::vector<std::string>{c.hostRefusal});
        }
        EXPECT_NE(dir.read("zorvcfg.ini").find("host=" + host + "\n"), std::string::npos);
    }
    TempDir longHost;
    longHost.write("zorvcfg.ini", "[TCP]\nhost=" + std::string(5000, 'a') + ":30000\n");
    Config cut(longHost.path());
    cut.load();
    // The count is that of the whole value, 5000 letters plus the 6 bytes of ":30000". The shown
    // part ends within the letters.
    EXPECT_NE(cut.hostRefusal.find("aaaa\" (5006 bytes, cut) is refused"), std::string::npos) << cut.hostRefusal;
    TempDir dir;
    // The counterpart: an IPv6 address in brackets with a port passes the rule and leaves no note.
    dir.write("zorvcfg.ini", "[TCP]\nhost=[fd00::20]:30000\n");
    Config c(dir.path());
    c.load();
    EXPECT_TRUE(c.hostRefusal.empty());
    EXPECT_TRUE(c.loadNotes.empty());
}

TEST(Config, SpacedKeyIsKeptBesideTheSavedOne) {
    TempDir dir;
    dir.write("zorvcfg.ini", "[GENERAL]\ndevNum = 5\n");
    {
        Config c(dir.path());
        c.load();
        // The blank before the equals sign belongs to the key's name, so devNum itself is missing
        // and takes its default 1. The save then adds devNum=1 and leaves the spaced line alone.
        EXPECT_EQ(c.devNum, 1);
    }
    std::string file = dir.read("zorvcfg.ini");
    EXPECT_NE(file.find("devNum = 5\n"), std::string::npos);
    EXPECT_NE(file.find("devNum=1\n"), std::string::npos);
}

TEST(Config, CfgPassIsReadButNeverWritten) {
    TempDir dir;
    dir.write("zorvcfg.ini", "[GENERAL]\ncfgPass=Secret99\n");
    {
        Config c(dir.path());
        c.load();
        EXPECT_EQ(c.cfgPass, "Secret99");
        // Changed after load, so the destructor's save would carry it if the save wrote this
        // field. The file must keep the value it had.
        c.cfgPass = "changed";
    }
    std::string file = dir.read("zorvcfg.ini");
    EXPECT_NE(file.find("cfgPass=Secret99\n"), std::string::npos);
    EXPECT_EQ(file.find("changed"), std::string::npos);
}

TEST(Config, JournalKeyIsNeverAdded) {
    TempDir dir;
    {
        Config c(dir.path());
        c.load();
        EXPECT_TRUE(c.journal);
        // Even a value other than the default does not bring the key into a file that lacked it:
        // the result equals the plain default file.
        c.journal = false;
    }
    EXPECT_EQ(dir.read("zorvcfg.ini"), Zorv::Testing::kDefaultConfigFile);
}

TEST(Config, AFailedSaveIsToldWithThePath) {
    TempDir dir;
    // A folder where the file should be: no save can replace it.
    Zorv::Platform::createDirectory(dir.file("zorvcfg.ini"));
    // Declared outside the block because the callback holds it by reference and runs once more
    // from the destructor.
    std::vector<std::string> told;
    {
        Config c(dir.path());
        c.load();
        // Set only after load, so the count covers the saves from here on: one from the call to
        // save and one from the destructor, 2 in all.
        c.saveFailed = [&](const std::string& path) { told.push_back(path); };
        EXPECT_FALSE(c.save());
        EXPECT_EQ(told, std::vector<std::string>{c.filePath()});
    }
    EXPECT_EQ(told.size(), 2u) << "the destructor's save too";
}

TEST(Config, NoFileNeverStoresTheDefaultPassword) {
    TempDir dir;
    { Config c(dir.path()); c.load(); }
    // The loaded record does hold the default password, yet neither load's rewrite nor the
    // destructor's save puts the key into the file.
    EXPECT_EQ(dir.read("zorvcfg.ini").find("cfgPass"), std::string::npos);
}

TEST(Config, HostWithLineBreaksCannotAddSettings) {
    TempDir dir;
    {
        Config c(dir.path());
        c.load();
        // What an operator may type into the window's address field.
        c.host = "127.0.0.1:1\n[TCP]\nlocalhost=0\nreadTimeout=1";
    }
    // A second record is needed, since load reads only once per record. It finds the host cut at
    // the first line break, and localhost and readTimeout still at their defaults, so the rest of
    // the typed text did not become lines of the file.
    Config again(dir.path());
    again.load();
    EXPECT_EQ(again.host, "127.0.0.1:1");
    EXPECT_TRUE(again.localhost);
    EXPECT_EQ(again.readTimeout, 15000u);
}

TEST(Config, Utf16FileIsReadAndRewrittenInNormalForm) {
    TempDir dir;
    // Notepad's "Unicode": UTF-16 little-endian with a byte-order mark.
    std::string file = "\xFF\xFE";
    // These characters are all ASCII, so the UTF-16 little-endian form of each is its own byte
    // followed by a zero byte.
    for (char c : std::string("[TCP]\r\nlocalhost=0\r\nhost=10.0.0.5:30000\r\n[SHOP]\r\nname=Kasa 2\r\n")) {
        file += c;
        file += '\0';
    }
    dir.write("zorvcfg.ini", file);
    {
        Config c(dir.path());
        c.load();
        EXPECT_FALSE(c.localhost);
        EXPECT_EQ(c.host, "10.0.0.5:30000");
        // Load has already turned the file into single bytes with LF line ends and sorted sections
        // and keys. The [SHOP] section, which Config has no field for, is kept.
        EXPECT_EQ(dir.read("zorvcfg.ini"), "[SHOP]\nname=Kasa 2\n[TCP]\nhost=10.0.0.5:30000\nlocalhost=0\n");
    }
    EXPECT_NE(dir.read("zorvcfg.ini").find("[SHOP]\nname=Kasa 2\n"), std::string::npos);
}

// An empty piece or one without digits reads as 0, but nothing is added after a trailing comma:
// "," gives one 0 and "a," gives only 0x0A. Reading stops at the first character that is not a hex
// digit, so 12g is 0x12.
TEST(HexBytes, ParsesLikeStrtoulBase16) {
    struct Row {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"", {}},
        {"0x02,0x01", {2, 1}},
        {"2,1,28,2", {2, 1, 0x28, 2}},
        {"a,", {0x0A}},
        {",", {0}},
        {" 0X1f,zz,0x", {0x1F, 0, 0}},
        {"1ff,12g", {0xFF, 0x12}},
        {"ffffffffffffffffffff", {0xFF}},
        {"-1", {0xFF}},
    };
    // Only the low byte is kept: 1ff gives 0xFF. A number too large becomes the greatest unsigned
    // long and -1 wraps around to it, so both end as 0xFF as well.
    for (const auto& r : rows) EXPECT_EQ(Zorv::parseHexByteList(r.text), r.bytes) << r.text;
}

// The separator is passed in, so Windows paths can be checked on any platform. A component that is
// just a dot, or empty between two separators, is dropped, while a name like .tools stays. A root
// keeps its separator, as in / and C:\, and a bare \\server\share names no program, so its folder
// is empty.
TEST(ExeFolder, KeepsDotFoldersAndDropsDotComponents) {
    struct Row {
        const char* path;
        char separator;
        const char* folder;
    } rows[] = {
        {"/home/me/.tools/kasa/korekta", '/', "/home/me/.tools/kasa"},
        {"/opt/./kasa/korekta", '/', "/opt/kasa"},
        {"/opt//kasa/korekta", '/', "/opt/kasa"},
        {"/korekta", '/', "/"},
        {"korekta", '/', ""},
        {"C:\\kasa\\.zorv\\korekta.exe", '\\', "C:\\kasa\\.zorv"},
        {"C:\\kasa\\.\\korekta.exe", '\\', "C:\\kasa"},
        {"C:\\korekta.exe", '\\', "C:\\"},
        {"\\\\server\\share\\kasa\\korekta.exe", '\\', "\\\\server\\share\\kasa"},
        {"\\\\server\\share\\korekta.exe", '\\', "\\\\server\\share"},
        {"\\\\server\\share", '\\', ""},
    };
    for (const auto& r : rows) EXPECT_EQ(Zorv::Platform::folderOfPath(r.path, r.separator), r.folder) << r.path;
}

// The folder depends on where the test program runs, so only its form and existence are checked.
TEST(ExeFolder, IsTheRunningProgramsFolderWithoutATrailingSeparator) {
    const std::string folder = Zorv::Platform::exeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), Zorv::Platform::pathSeparator());
    EXPECT_TRUE(Zorv::Platform::isDirectory(folder)) << folder;
}

TEST(ExeFolder, PathInFolderPutsOneSeparatorBetween) {
    const std::string sep(1, Zorv::Platform::pathSeparator());
    EXPECT_EQ(Zorv::Platform::pathInFolder("a", "b"), "a" + sep + "b");
    // A folder that already ends in a separator, as a root does, must not get a second one.
    EXPECT_EQ(Zorv::Platform::pathInFolder("a" + sep, "b"), "a" + sep + "b");
}
