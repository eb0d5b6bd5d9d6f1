// The fuzz properties (fuzz/Properties.h) over the seed corpora that ship
// with them: what the fuzzer starts from must hold in every build, under
// GCC and on Windows too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>

#include "Properties.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

// Runs a fuzz property over each file of its own corpus folder, one parameterised test per row of
// the table, and then tries the UTF-8 and JSON readers on fixed good and bad texts. The fixture
// installs a failure handler that throws, and the test body catches that throw seed by seed, so a
// seed that breaks the property is reported by file name and the rest still run.
struct Target {
    const char* corpus;  // its folder under fuzz/corpus
    void (*property)(std::string_view);
};

const Target kTargets[] = {
    {"ini", Zorv::Fuzz::iniRoundTrip},
    {"codec", Zorv::Fuzz::codecRoundTrip},
    {"command_line", Zorv::Fuzz::commandLineRoundTrip},
    {"config", Zorv::Fuzz::configLoad},
    {"json", Zorv::Fuzz::jsonOneObject},
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.corpus; }

class FuzzCorpus : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        Zorv::Fuzz::setFailureHandler([](const std::string& what) { throw std::logic_error(what); });
    }
    // An empty handler goes back in, so the throwing one does not outlast the test.
    void TearDown() override { Zorv::Fuzz::setFailureHandler({}); }
};

std::string bytesOf(const std::filesystem::path& file) {
    // Binary mode keeps line ends as they are on Windows too, so the property gets the seed's
    // exact bytes.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_P(FuzzCorpus, EverySeedKeepsTheProperty) {
    // With binDir() at build/bin, the seeds of the ini row are looked for in
    // build/fuzz-corpus/ini.
    const std::filesystem::path folder =
        Zorv::Testing::fsPath(Zorv::Testing::binDir()).parent_path() / "fuzz-corpus" / GetParam().corpus;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++seeds;
        try {
            GetParam().property(bytesOf(entry.path()));
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << entry.path().filename().string() << ": " << e.what();
        }
    }
    // Without a count, an empty folder would pass with nothing tried.
    EXPECT_GE(seeds, 3) << "a corpus of a few seeds at least";
}

INSTANTIATE_TEST_SUITE_P(Parsers, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.corpus); });

// The checks the properties stand on catch what they are for.
TEST(FuzzChecks, Utf8AndJsonAreReadStrictly) {
    using Zorv::Fuzz::isOneJsonObject;
    using Zorv::Fuzz::isValidUtf8;
    for (const char* good : {"", "a", "\xC5\xA5", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) EXPECT_TRUE(isValidUtf8(good)) << good;
    // In order: a lone continuation byte, an overlong "/", a cut-off sequence, an overlong
    // three-byte form, the surrogate U+D800, U+110000 just past the last code point, and a byte
    // UTF-8 has no use for.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xC5", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
    for (const char* good : {"{}", R"({"a":[1,-2.5e3,true,null,"\u00e1\n"],"b":{}})", " {\"\":0} "}) {
        EXPECT_TRUE(isOneJsonObject(good)) << good;
    }
    // These cover a wrong top-level type, a second object, a leading zero, a raw control
    // character, an unknown escape, single quotes, a trailing comma and bad UTF-8 inside a string.
    for (const char* bad : {"", "[]", "{}{}", R"({"a":01})", "{\"a\":\"\x01\"}", R"({"a":"\x"})", "{'a':1}",
                            "{\"a\":1,}", "{\"a\":\"\xC0\xAF\"}"}) {
        EXPECT_FALSE(isOneJsonObject(bad)) << bad;
    }
}
