// Our INI store and Windows' own profile functions read each other's files.

#include <windows.h>

#include <gtest/gtest.h>

#include "config/Config.h"
#include "config/MyIni.h"
#include "support/TempDir.h"

using Zorv::Testing::TempDir;

namespace {

// A missing key or section comes back as "<absent>", so it can't pass for a key saved with an
// empty value.
std::string profileString(const std::string& file, const char* section, const char* key) {
    // Room for 511 characters and the closing null; Windows cuts a longer value short.
    char buf[512] = {};
    ::GetPrivateProfileStringA(section, key, "<absent>", buf, sizeof buf, file.c_str());
    return buf;
}

}  // namespace

TEST(IniInterop, WindowsReadsEveryKeyOurConfigurationSaves) {
    TempDir dir;
    {
        // The inner block ends config's life before the file is read below; the fields are set
        // after load() so that it can't overwrite them.
        Zorv::Config config(dir.path());
        config.load();
        config.host = "10.0.0.7:30001";
        config.devNum = -3;
    }
    const std::string file = dir.file("zorvcfg.ini");
    Zorv::Config reread(dir.path());
    reread.load();
    const MyIni ini = MyIni::readOnly(file);
    int keys = 0;
    for (const auto& [section, values] : ini.document()) {
        for (const auto& [key, value] : values) {
            EXPECT_EQ(profileString(file, section.c_str(), key.c_str()), value) << section << "/" << key;
            ++keys;
        }
    }
    // Without this count, an empty document would skip the loop and pass with nothing compared.
    EXPECT_EQ(keys, 14);
    // The call returns an unsigned UINT, so -3 is compared as 4294967293; the default 0 would
    // fail.
    EXPECT_EQ(::GetPrivateProfileIntA("GENERAL", "devNum", 0, file.c_str()), -3);
    EXPECT_EQ(profileString(file, "TCP", "host"), "10.0.0.7:30001");
}

TEST(IniInterop, OurStoreReadsWhatWindowsWrites) {
    TempDir dir;
    const std::string file = dir.file("zorvcfg.ini");
    // Windows-1250 bytes pass both ways unchanged.
    ::WritePrivateProfileStringA("USER", "name", "Pokladn\xED\x61 \x9D", file.c_str());
    ::WritePrivateProfileStringA("TCP", "host", "192.168.1.20:30000", file.c_str());
    ::WritePrivateProfileStringA("TCP", "localhost", "0", file.c_str());
    ::WritePrivateProfileStringA("GENERAL", "devNum", "7", file.c_str());

    Zorv::Config config(dir.path());
    config.load();
    EXPECT_EQ(config.host, "192.168.1.20:30000");
    EXPECT_FALSE(config.localhost);
    EXPECT_EQ(config.devNum, 7);
    // The letter a is spelled \x61 because a plain a would be taken as another hex digit of \xED.
    EXPECT_EQ(MyIni::readOnly(file).get("USER", "name", ""), "Pokladn\xED\x61 \x9D");
}
