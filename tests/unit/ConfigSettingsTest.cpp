// zorvcfg.ini read for people (Config::read) and set key by key
// (Config::set, Config::setInFile): the checks are load's, only the keys
// set change, and nothing secret leaves a reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "config/Config.h"
#include "config/MyIni.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "support/TempDir.h"

using Zorv::Config;
using Zorv::ConfigEntry;
using Zorv::ConfigReading;
using Zorv::ConfigSetResult;
using Zorv::ConfigSetting;
using Zorv::Testing::TempDir;

namespace {

// A desk's file in normal form, with Windows-1250 letters in a key of its
// own and in the password, and a token of another program.
const std::string kDeskFile =
    "[GENERAL]\ncfgPass=Tajn\xE9\x9Aifra\ndevNum=3\nshopName=Pr\xEDklad \x8Akola\n"
    "[OTHER]\napiToken=tok-9f8e7d6c5b4a\n"
    "[TCP]\nhost=10.0.0.5:30000\nlocalhost=0\n";

std::multiset<std::string> linesOf(const std::string& text) {
    std::multiset<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.insert(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::multiset<std::string> minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
    std::multiset<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

const ConfigEntry* entryOf(const ConfigReading& reading, const std::string& key) {
    for (const ConfigEntry& e : reading.entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

}  // namespace

// Each key that may be set, with values its check takes and refuses: a
// value taken changes its line alone; a refused one changes nothing.
TEST(ConfigSet, EachKeyTakesWhatItsCheckTakesAndChangesOnlyItsLine) {
    struct Row {
        const char* key;
        const char* value;
        // The lines the file gains and loses; both empty: refused.
        std::multiset<std::string> gained;
        std::multiset<std::string> lost;
    } rows[] = {
        {"host", "192.168.1.20:30000", {"host=192.168.1.20:30000"}, {"host=10.0.0.5:30000"}},
        {"host", "[fd00::20]:30000", {"host=[fd00::20]:30000"}, {"host=10.0.0.5:30000"}},
        {"host", "kasa-2.shop.sk:1", {"host=kasa-2.shop.sk:1"}, {"host=10.0.0.5:30000"}},
        {"localhost", "1", {"localhost=1"}, {"localhost=0"}},
        {"startupDelay", "0", {"[PPEKK]", "startupDelay=0"}, {}},
        {"startupDelay", "120000", {"[PPEKK]", "startupDelay=120000"}, {}},
        {"devNum", "-32768", {"devNum=-32768"}, {"devNum=3"}},
        {"devNum", "+7", {"devNum=7"}, {"devNum=3"}},
        {"rowNum", "32767", {"rowNum=32767"}, {}},
        {"connTimeout", "1", {"connTimeout=1"}, {}},
        {"readTimeout", "120000", {"readTimeout=120000"}, {}},
        // Refused: the address rule, the ranges, a bool, a value that is
        // more than a number, a key that may not be set.
        {"host", "kasa;reboot:30000", {}, {}},
        {"host", "127.0.0.1:0", {}, {}},
        {"host", "127.0.0.1:30000\n[TCP]\nlocalhost=1", {}, {}},
        {"host", "", {}, {}},
        {"localhost", "2", {}, {}},
        {"localhost", "yes", {}, {}},
        {"localhost", "1 ", {}, {}},
        {"startupDelay", "120001", {}, {}},
        {"startupDelay", "-1", {}, {}},
        {"devNum", "32768", {}, {}},
        {"devNum", "5x", {}, {}},
        {"devNum", " 5", {}, {}},
        {"devNum", "", {}, {}},
        {"rowNum", "0x10", {}, {}},
        {"connTimeout", "0", {}, {}},
        {"readTimeout", "99999999999", {}, {}},
        {"cfgPass", "x", {}, {}},
        {"baud", "9600", {}, {}},
        {"DevNum", "5", {}, {}},
        {"", "5", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        TempDir dir;
        dir.write("zorvcfg.ini", kDeskFile);
        const ConfigSetResult result = Config::setInFile(dir.path(), {{row.key, row.value}});
        const std::string after = dir.read("zorvcfg.ini");
        if (row.gained.empty()) {
            EXPECT_EQ(result.outcome, ConfigSetResult::Outcome::refused);
            EXPECT_EQ(result.key, row.key);
            EXPECT_NE(result.text.find(row.key), std::string::npos) << result.text;
            EXPECT_EQ(Config::settingProblem({row.key, row.value}), result.text);
            EXPECT_EQ(after, kDeskFile) << "a refused value changes nothing";
            continue;
        }
        EXPECT_EQ(result.outcome, ConfigSetResult::Outcome::set) << result.text;
        EXPECT_TRUE(Config::settingProblem({row.key, row.value}).empty());
        EXPECT_EQ(minus(linesOf(after), linesOf(kDeskFile)), row.gained) << after;
        EXPECT_EQ(minus(linesOf(kDeskFile), linesOf(after)), row.lost) << after;
    }
}

TEST(ConfigSet, RefusalsNameTheKeyAndSayWhy) {
    EXPECT_EQ(Config::settingProblem({"devNum", "5x"}), "[GENERAL] devNum \"5x\" is not a number");
    EXPECT_EQ(Config::settingProblem({"startupDelay", "120001"}),
              "[PPEKK] startupDelay \"120001\" is not from 0 to 120000");
    EXPECT_EQ(Config::settingProblem({"localhost", "yes"}), "[TCP] localhost \"yes\" is neither 0 nor 1");
    EXPECT_EQ(Config::settingProblem({"host", "a b:1"}).rfind("[TCP] host \"a b:1\" is refused: expected HOST:PORT", 0),
              0u);
    EXPECT_EQ(Config::settingProblem({"cfgPass", "x"}),
              "\"cfgPass\" is not a key that may be set; those are host, localhost, startupDelay, devNum, rowNum, "
              "connTimeout, readTimeout");
    // A control byte in what was typed is shown, not sent to the terminal.
    EXPECT_EQ(Config::settingProblem({"devNum", "\x1B[2J"}), "[GENERAL] devNum \"\\x1B[2J\" is not a number");
}

// Several at once: all or nothing, and one key once.
TEST(ConfigSet, SeveralAreSetTogetherOrNotAtAll) {
    TempDir dir;
    dir.write("zorvcfg.ini", kDeskFile);
    ConfigSetResult refused = Config::setInFile(dir.path(), {{"devNum", "5"}, {"localhost", "x"}, {"rowNum", "2"}});
    EXPECT_EQ(refused.outcome, ConfigSetResult::Outcome::refused);
    EXPECT_EQ(refused.key, "localhost");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kDeskFile);

    refused = Config::setInFile(dir.path(), {{"devNum", "5"}, {"devNum", "6"}});
    EXPECT_EQ(refused.outcome, ConfigSetResult::Outcome::refused);
    EXPECT_EQ(refused.text, "[GENERAL] devNum is given twice");
    EXPECT_EQ(dir.read("zorvcfg.ini"), kDeskFile);

    const ConfigSetResult set = Config::setInFile(dir.path(), {{"devNum", "5"}, {"rowNum", "2"}, {"localhost", "1"}});
    ASSERT_EQ(set.outcome, ConfigSetResult::Outcome::set);
    EXPECT_EQ(minus(linesOf(dir.read("zorvcfg.ini")), linesOf(kDeskFile)),
              (std::multiset<std::string>{"devNum=5", "rowNum=2", "localhost=1"}));
    ASSERT_EQ(set.before.size(), 3u);
    EXPECT_EQ(set.before[0].value, "3");
    EXPECT_TRUE(set.before[0].fromFile);
    EXPECT_FALSE(set.before[1].fromFile) << "the file held no rowNum";
    EXPECT_EQ(set.before[2].value, "0");
}

// A fresh desk gets a file with the keys set and nothing else.
TEST(ConfigSet, AFreshFolderGetsTheKeysSetAlone) {
    TempDir dir;
    ASSERT_EQ(Config::setInFile(dir.path(), {{"host", "192.168.1.20:30000"}, {"devNum", "2"}}).outcome,
              ConfigSetResult::Outcome::set);
    EXPECT_EQ(dir.read("zorvcfg.ini"), "[GENERAL]\ndevNum=2\n[TCP]\nhost=192.168.1.20:30000\n");
}

TEST(ConfigSet, AFileThatCannotBeWrittenIsToldAndLeft) {
    TempDir dir;
    // A folder where the file should be: no write can replace it.
    Zorv::Platform::createDirectory(dir.file("zorvcfg.ini"));
    const ConfigSetResult result = Config::setInFile(dir.path(), {{"devNum", "2"}});
    EXPECT_EQ(result.outcome, ConfigSetResult::Outcome::notWritten);
    EXPECT_EQ(result.text, dir.file("zorvcfg.ini"));
    EXPECT_TRUE(Zorv::Platform::isDirectory(dir.file("zorvcfg.ini")));
}

// A file kept in UTF-16 (letters 1250 lacks) stays UTF-16, its letters
// intact.
TEST(ConfigSet, AUtf16FileKeepsItsEncoding) {
    TempDir dir;
    const auto utf16 = [](const std::string& utf8) {
        return "\xFF\xFE" + Zorv::Platform::utf8ToUtf16(utf8, false);
    };
    dir.write("zorvcfg.ini", utf16("[SHOP]\nname=\xD0\x9A\xD0\xB0\xD1\x81\xD0\xB0\n[TCP]\nlocalhost=0\n"));
    ASSERT_EQ(Config::setInFile(dir.path(), {{"localhost", "1"}}).outcome, ConfigSetResult::Outcome::set);
    EXPECT_EQ(dir.read("zorvcfg.ini"), utf16("[SHOP]\nname=\xD0\x9A\xD0\xB0\xD1\x81\xD0\xB0\n[TCP]\nlocalhost=1\n"));
}

// On a loaded record the fields follow, so that its own save (at exit)
// keeps the values set; a host set replaces a refused one.
TEST(ConfigSet, ARecordsFieldsFollowAndItsSaveKeepsThem) {
    TempDir dir;
    dir.write("zorvcfg.ini", "[TCP]\nhost=kasa;reboot:1\n");
    {
        Config c(dir.path());
        c.load();
        ASSERT_FALSE(c.hostRefusal.empty());
        ASSERT_EQ(c.set({{"host", "10.1.1.1:30000"}, {"startupDelay", "9000"}, {"localhost", "0"}}).outcome,
                  ConfigSetResult::Outcome::set);
        EXPECT_EQ(c.host, "10.1.1.1:30000");
        EXPECT_EQ(c.startupDelay, 9000u);
        EXPECT_FALSE(c.localhost);
        EXPECT_TRUE(c.hostRefusal.empty());
        EXPECT_EQ(c.set({{"devNum", "x"}}).outcome, ConfigSetResult::Outcome::refused);
        EXPECT_EQ(c.devNum, 1) << "a refused value leaves the field";
    }
    Config again(dir.path());
    again.load();
    EXPECT_EQ(again.host, "10.1.1.1:30000");
    EXPECT_EQ(again.startupDelay, 9000u);
    EXPECT_FALSE(again.localhost);
}

// A reading writes nothing and tells each key: the file's or the default,
// a refused value with what it held and why.
TEST(ConfigRead, TellsEachKeyItsSourceAndRefusalWithoutWriting) {
    TempDir dir;
    const std::string file =
        "[GENERAL]\ndevNum=70000\nrowNum=4\n[TCP]\nhost=kasa;reboot:1\nconnTimeout=abc\n[SHOP]\nname=Kasa 2\n";
    dir.write("zorvcfg.ini", file);
    const ConfigReading reading = Config::read(dir.path());
    EXPECT_EQ(dir.read("zorvcfg.ini"), file);
    EXPECT_EQ(reading.path, dir.file("zorvcfg.ini"));
    EXPECT_TRUE(reading.fileExists);

    struct Row {
        const char* key;
        const char* section;
        const char* value;
        bool fromFile;
        const char* refused;
        bool known;
    } rows[] = {
        {"devNum", "GENERAL", "1", false, "\"70000\" is not from -32768 to 32767", true},
        {"rowNum", "GENERAL", "4", true, "", true},
        {"host", "TCP", "kasa;reboot:1", true, "\"kasa;reboot:1\" is refused: expected HOST:PORT", true},
        {"connTimeout", "TCP", "15000", false, "\"abc\" is not a number", true},
        {"readTimeout", "TCP", "15000", false, "", true},
        {"localhost", "TCP", "1", false, "", true},
        {"barcodeParams", "GENERAL", "0x02,0x01,0x28,0x02", false, "", true},
        {"journal", "LOG", "1", false, "", true},
        {"name", "SHOP", "Kasa 2", true, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const ConfigEntry* e = entryOf(reading, row.key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->section, row.section);
        EXPECT_EQ(e->value, row.value);
        EXPECT_EQ(e->fromFile, row.fromFile);
        EXPECT_EQ(e->refused.substr(0, std::string(row.refused).size()), row.refused);
        EXPECT_EQ(e->refused.empty(), std::string(row.refused).empty());
        EXPECT_EQ(e->known, row.known);
        EXPECT_FALSE(e->secret);
    }
    // The programs' keys first, in load's order, then the file's others.
    EXPECT_EQ(reading.entries.front().key, "devNum");
    EXPECT_EQ(reading.entries.back().key, "name");
    EXPECT_EQ(reading.entries.size(), 17u);

    TempDir none;
    const ConfigReading missing = Config::read(none.path());
    EXPECT_FALSE(missing.fileExists);
    EXPECT_FALSE(none.exists("zorvcfg.ini")) << "a reading makes no file";
    EXPECT_EQ(entryOf(missing, "host")->value, "127.0.0.1:30000");
    EXPECT_FALSE(entryOf(missing, "host")->fromFile);
}

// Secrets: the password and any key named like one (pass, key, secret,
// token) show only whether they are set, and texts that hold their values
// lose them.
TEST(ConfigRead, SecretsShowOnlyWhetherTheyAreSet) {
    TempDir dir;
    dir.write("zorvcfg.ini", kDeskFile + "[X]\nlicenseKey=\nmySecretThing=s3cr3t-value\nPassword=pw-123456\n");
    const ConfigReading reading = Config::read(dir.path());
    for (const char* name : {"cfgPass", "apiToken", "licenseKey", "mySecretThing", "Password"}) {
        SCOPED_TRACE(name);
        const ConfigEntry* e = entryOf(reading, name);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->secret);
        EXPECT_TRUE(e->value.empty());
        EXPECT_EQ(e->isSet, std::string(name) != "licenseKey");
    }
    EXPECT_TRUE(Zorv::isSecretKeyName("DB_PASSWORD"));
    EXPECT_FALSE(Zorv::isSecretKeyName("devNum"));
    for (const ConfigEntry& e : reading.entries) {
        for (const std::string& field : {e.value, e.refused}) {
            for (const char* secret : {"Tajn", "tok-9f8e7d6c5b4a", "s3cr3t-value", "pw-123456"}) {
                EXPECT_EQ(field.find(secret), std::string::npos) << e.key;
            }
        }
    }
    EXPECT_EQ(reading.withoutSecrets("Fix Error tok-9f8e7d6c5b4a; typed Tajn\xC3\xA9\xC5\xA1ifra"),
              "Fix Error (secret); typed (secret)")
        << "in its Windows-1250 bytes and as UTF-8";
    EXPECT_EQ(reading.withoutSecrets("devNum=3"), "devNum=3");

    // The built-in default password is a secret too.
    TempDir none;
    const ConfigEntry* builtIn = entryOf(Config::read(none.path()), "cfgPass");
    EXPECT_TRUE(builtIn->secret);
    EXPECT_EQ(builtIn->isSet, !std::string(ZORV_TEST_DEFAULT_CFG_PASS).empty());
}
