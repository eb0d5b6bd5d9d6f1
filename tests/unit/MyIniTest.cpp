/*
 * Checks the INI store MyIni by writing a file, opening the store on it, perhaps changing values,
 * and comparing the bytes found on disk afterwards. The store reads the file when it is built,
 * answers get and set from memory, and writes the whole document back in its normal form when it
 * is destroyed, unless it was opened with readOnly or writeBack has already written it. That is
 * why many tests keep the store in an inner block: the file may be read only after the block has
 * ended. Text is held for callers in the code page, Windows-1250 here, while a file in UTF-16
 * keeps that encoding if the code page cannot hold all its letters.
 */
#include <gtest/gtest.h>
#include <filesystem>

#include "config/MyIni.h"
#include "support/TempDir.h"

using Zorv::Testing::TempDir;

namespace {

// Parses `text` from a file, then returns what the store writes back.
std::string roundTrip(const std::string& text) {
    // Nothing is set on the store, so the rewriting comes from destruction alone; the block must
    // close before the file is read.
    TempDir dir;
    dir.write("a.ini", text);
    { MyIni ini(dir.file("a.ini")); }
    return dir.read("a.ini");
}

// `text` as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16(const std::u16string& text, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        // Works on 16-bit units, not characters, so a lone surrogate can be written as well.
        // U+0161 becomes the bytes 61 01 in little-endian order and 01 61 in big-endian order.
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// The name becomes part of the test's name, for which GoogleTest accepts only letters, digits and
// underscores, and it must be unique in the suite.
struct RewriteCase {
    const char* name;
    std::string in;
    std::string out;
};

}  // namespace

class MyIniRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MyIniRewrite, WritesTheNormalForm) { EXPECT_EQ(roundTrip(GetParam().in), GetParam().out); }

// Sections and keys come out sorted by byte value, so "[B]" stands before "[b]" and "[ a ]" before
// "[GENERAL x]". A line is kept only if it has an equals sign and follows a header with a
// non-empty name; "; a=b" therefore survives as a key named "; a", while "; note" is dropped. In
// the long UTF-16 case the surrogate pair of U+1F600 stays whole, the lone D800 becomes one U+FFFD
// and the single byte 41 at the end becomes another.
INSTANTIATE_TEST_SUITE_P(
    Cases, MyIniRewrite,
    ::testing::Values(
        RewriteCase{"Empty", "", ""},
        RewriteCase{"SortedLfFromCrLf", "[b]\r\ny=2\r\nx=1\r\n[a]\r\nk=v\r\n", "[a]\nk=v\n[b]\nx=1\ny=2\n"},
        RewriteCase{"FirstOccurrenceWins", "[s]\nk=1\nk=2\n", "[s]\nk=1\n"},
        RewriteCase{"RepeatedHeaderMerges", "[s]\na=1\n[t]\nz=0\n[s]\nb=2\n", "[s]\na=1\nb=2\n[t]\nz=0\n"},
        RewriteCase{"SpacesKeptInKeyAndValue", "[s]\nkey = value\n", "[s]\nkey = value\n"},
        RewriteCase{"EmptySectionDropsKeys", "[]\nk=v\n", ""},
        RewriteCase{"LinesBeforeFirstHeaderDropped", "k=v\n[s]\na=b\n", "[s]\na=b\n"},
        RewriteCase{"EmptyKeyKept", "[s]\n=v\n", "[s]\n=v\n"},
        RewriteCase{"NoEqualsDropped", "[s]\n; note\n; a=b\n", "[s]\n; a=b\n"},
        RewriteCase{"BracketsRemovedAnywhere", "[GENERAL] x\nk=v\n[ a ]\nq=1\n", "[ a ]\nq=1\n[GENERAL x]\nk=v\n"},
        RewriteCase{"HeaderAloneCreatesNothing", "[s]\n[t]\nk=v\n", "[t]\nk=v\n"},
        RewriteCase{"LastLineWithoutLf", "[s]\nk=v", "[s]\nk=v\n"},
        RewriteCase{"ExtraEqualsBelongToValue", "[s]\nk=a=b\n", "[s]\nk=a=b\n"},
        RewriteCase{"HighBytesAreNotWhitespace", "[s]\nk=\xA0v\xA0\n", "[s]\nk=\xA0v\xA0\n"},
        RewriteCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[GENERAL]\ndevNum=2\n", "[GENERAL]\ndevNum=2\n"},
        RewriteCase{"CaseSensitiveSections", "[b]\nk=1\n[B]\nk=2\n", "[B]\nk=2\n[b]\nk=1\n"},
        RewriteCase{"LoneCrEndsLines", "[s]\rk=v\r\r[t]\ry=2", "[s]\nk=v\n[t]\ny=2\n"},
        RewriteCase{"MixedLineEnds", "[s]\r\na=1\rb=2\nc=3\r", "[s]\na=1\nb=2\nc=3\n"},
        // Slovak letters land in the store's code page (Windows-1250 here).
        RewriteCase{"Utf16LittleEndian", utf16(u"[GENERAL]\r\ndevNum=2\r\n[X]\r\nname=Ko\u0161ice \u010Dakaj\r\n"),
                    "[GENERAL]\ndevNum=2\n[X]\nname=Ko\x9A" "ice \xE8" "akaj\n"},
        RewriteCase{"Utf16BigEndian", utf16(u"[TCP]\r\nlocalhost=0\r\n", true), "[TCP]\nlocalhost=0\n"},
        RewriteCase{"Utf16LoneCrLines", utf16(u"[s]\rk=v\r"), "[s]\nk=v\n"},
        // Text that Windows-1250 cannot hold stays UTF-16, in its byte
        // order and in the normal form; an unpaired surrogate and an odd
        // last byte were never characters and become U+FFFD.
        RewriteCase{"Utf16KeptWhenWindows1250LacksALetter",
                    utf16(u"[b]\r\nk=\u0416\u0443\u043A\r\n[a]\r\nx=\u010D\U0001F600|\xD800|") + "\x41",
                    utf16(u"[a]\nx=\u010D\U0001F600|\uFFFD|\uFFFD\n[b]\nk=\u0416\u0443\u043A\n")},
        RewriteCase{"Utf16BigEndianKept", utf16(u"[s]\r\nk=\u0416\r\n", true), utf16(u"[s]\nk=\u0416\n", true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MyIni, MissingFileIsEmptyAndDestructionCreatesEmptyFile) {
    TempDir dir;
    {
        MyIni ini(dir.file("none.ini"));
        // A missing file is no error: the store begins empty, and its destruction then creates the
        // file.
        EXPECT_TRUE(ini.document().empty());
    }
    ASSERT_TRUE(dir.exists("none.ini"));
    EXPECT_EQ(dir.read("none.ini"), "");
}

TEST(MyIni, TypedLookups) {
    // Going through parse and serialise first means that the typed reads below work on the normal
    // form.
    MyIni::Document doc = MyIni::parse(
        "[s]\nspaced = 1\ni1= 42abc\ni2=0x10\ni3=abc\ni4=\ni5=2147483648\ni6=-2147483648\n"
        "b1=1\nb0=0\nb2=2\nbt=true\ntext=\n");
    TempDir dir;
    dir.write("t.ini", MyIni::serialise(doc));
    MyIni ini = MyIni::readOnly(dir.file("t.ini"));
    // The default of -7 differs from every stored number, so a fallback can be told from a parsed
    // value. Reading skips a leading space and stops at the first character that is not a digit: "
    // 42abc" gives 42 and "0x10" gives 0. Text without digits and 2147483648, one more than the
    // type holds, give the default.
    struct IntRow {
        const char* key;
        std::int32_t expected;
    } ints[] = {{"i1", 42}, {"i2", 0}, {"i3", -7}, {"i4", -7}, {"i5", -7}, {"i6", INT32_MIN},
                {"absent", -7}};
    for (const auto& r : ints) EXPECT_EQ(ini.get("s", r.key, std::int32_t{-7}), r.expected) << r.key;
    EXPECT_TRUE(ini.get("s", "b1", false));
    EXPECT_FALSE(ini.get("s", "b0", true));
    // "2" is neither 0 nor 1, so the caller gets back whichever default was passed.
    EXPECT_TRUE(ini.get("s", "b2", true));
    EXPECT_FALSE(ini.get("s", "b2", false));
    EXPECT_TRUE(ini.get("s", "bt", true));
    // A key that is present with an empty value counts as found; the default is only for an absent
    // one.
    EXPECT_EQ(ini.get("s", "text", "d"), "");
    // The line "spaced = 1" made a key with a trailing space, and lookups do not trim, so the name
    // without it is not found. The same holds for the section name "s " below.
    EXPECT_EQ(ini.get("s", "spaced", "d"), "d");
    EXPECT_EQ(ini.get("s ", "spaced", "d"), "d");
    EXPECT_EQ(ini.get("nosection", "k", "d"), "d");
    EXPECT_TRUE(ini.document().count("s"));
    EXPECT_FALSE(ini.document().count("nosection")) << "get never creates";
}

TEST(MyIni, TypedStoresAndUnsignedMaxReadsAsDefault) {
    TempDir dir;
    {
        MyIni ini(dir.file("t.ini"));
        ini.set("A", "u", std::uint32_t{4294967295u});
        ini.set("A", "s16", std::int16_t{-25536});
        ini.set("A", "i", std::int32_t{-5});
        ini.set("A", "b", true);
        ini.set("A", "f", false);
        ini.set("A", "t", "x y");
    }
    // Numbers are stored in decimal with the sign of their own type, and bools as 1 or 0. The keys
    // come out sorted, not in the order they were set.
    EXPECT_EQ(dir.read("t.ini"), "[A]\nb=1\nf=0\ni=-5\ns16=-25536\nt=x y\nu=4294967295\n");
    MyIni again = MyIni::readOnly(dir.file("t.ini"));
    // 4294967295 was written unsigned and does not fit in a signed 32-bit number, so reading it
    // back as one gives the default, not -1.
    EXPECT_EQ(again.get("A", "u", std::int32_t{9}), 9);
}

TEST(MyIni, KeysAndValuesAreWrittenOnOneLine) {
    struct Row {
        const char* name;
        std::string section, key, value;
        std::string file;
    } rows[] = {
        {"ValueWithLf", "TCP", "host", "127.0.0.1:1\n[TCP]\nlocalhost=0\nreadTimeout=1", "[TCP]\nhost=127.0.0.1:1\n"},
        {"ValueWithCr", "TCP", "host", "a\rlocalhost=0", "[TCP]\nhost=a\n"},
        {"ValueStartingWithCrLf", "TCP", "host", "\r\n[X]\nk=v", "[TCP]\nhost=\n"},
        {"KeyWithLf", "TCP", "k\n[X]\ny", "v", "[TCP]\nk=v\n"},
        {"SectionWithCr", "T\r[X]", "k", "v", "[T]\nk=v\n"},
    };
    for (const auto& r : rows) {
        TempDir dir;
        {
            MyIni ini(dir.file("t.ini"));
            ini.set(r.section, r.key, r.value);
        }
        EXPECT_EQ(dir.read("t.ini"), r.file) << r.name;
    }
}

TEST(MyIni, ReadOnlyNeverWrites) {
    TempDir dir;
    // The line "junk" would vanish in a rewrite, so finding it afterwards shows that the file was
    // not written.
    dir.write("t.ini", "junk\n[s]\nk=v\n");
    { MyIni ini = MyIni::readOnly(dir.file("t.ini")); }
    EXPECT_EQ(dir.read("t.ini"), "junk\n[s]\nk=v\n");
}

TEST(MyIni, FailedSaveKeepsWhatWasThereAndLeavesNoTemporary) {
    TempDir dir;
    // A folder where the file should be makes the final rename fail.
    std::filesystem::create_directory(dir.file("t.ini"));
    // The file inside shows whether the failed save disturbed what stood at the name.
    dir.write("t.ini/inside", "keep");
    {
        MyIni ini(dir.file("t.ini"));
        ini.set("s", "k", "v");
    }
    EXPECT_EQ(dir.read("t.ini/inside"), "keep");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The iterator does not descend into t.ini, so the count is 1 for that folder alone; a
    // temporary file left beside it would make it 2.
    EXPECT_EQ(entries, 1u);
}

TEST(MyIni, FileKeptInUtf16ShowsCallersTheCodePage) {
    TempDir dir;
    dir.write("t.ini", utf16(u"[GENERAL]\r\ncfgPass=\u0416\u010D\r\ndevNum=5\r\n"));
    {
        MyIni ini(dir.file("t.ini"));
        EXPECT_EQ(ini.get("GENERAL", "devNum", std::int32_t{1}), 5);
        // U+0416 has no place in Windows-1250 and is shown as a question mark; U+010D is the byte
        // E8 there.
        EXPECT_EQ(ini.get("GENERAL", "cfgPass", ""), "?\xE8");
        // Given in the code page, where 9A is U+0161, and converted when the UTF-16 file is
        // written.
        ini.set("TCP", "host", "Ko\x9Aice:1");
    }
    // cfgPass was read but not set, so its U+0416 must return to the file unchanged and not as the
    // question mark the caller saw.
    EXPECT_EQ(dir.read("t.ini"),
              utf16(u"[GENERAL]\ncfgPass=\u0416\u010D\ndevNum=5\n[TCP]\nhost=Ko\u0161ice:1\n"));
}

// A document is never written larger than the store reads: the next read
// would cut it and lose its tail. The file then stays as it was.
TEST(MyIni, DocumentLargerThanTheReadLimitIsNotWritten) {
    TempDir dir;
    // The rest of the document adds 31 bytes, so the original is 169 bytes below the limit and can
    // be read whole.
    const std::string padding(MyIni::kMaxFileBytes - 200, 'x');
    const std::string original = "[A]\npad=" + padding + "\n[TCP]\nhost=10.0.0.1:1\n";
    ASSERT_LE(original.size(), MyIni::kMaxFileBytes);
    dir.write("t.ini", original);
    {
        MyIni ini(dir.file("t.ini"));
        EXPECT_EQ(ini.get("TCP", "host", ""), "10.0.0.1:1");
        // The new section takes 310 bytes, which puts the document 141 over the limit. It would
        // also sort before [TCP], so a read that stopped at the limit would lose the host.
        ini.set("B", "more", std::string(300, 'y'));
        EXPECT_FALSE(ini.writeBack());
    }
    // The file has now been spared twice, by the refused writeBack and by the destructor after it.
    EXPECT_EQ(dir.read("t.ini"), original);
    {
        MyIni ini(dir.file("t.ini"));
        // The new host is as long as the old one, so the size is unchanged and the write goes
        // through.
        ini.set("TCP", "host", "10.0.0.2:2");
        EXPECT_TRUE(ini.writeBack());
    }
    EXPECT_EQ(MyIni::readOnly(dir.file("t.ini")).get("TCP", "host", ""), "10.0.0.2:2");
}

TEST(MyIni, WriteBackWritesOnce) {
    TempDir dir;
    {
        MyIni ini(dir.file("t.ini"));
        ini.set("s", "k", "1");
        EXPECT_TRUE(ini.writeBack());
        // Stands for another program's change after the save. A second write by the destructor
        // would replace it with k=1.
        dir.write("t.ini", "[s]\nk=changed meanwhile\n");
    }
    EXPECT_EQ(dir.read("t.ini"), "[s]\nk=changed meanwhile\n");
}

TEST(MyIni, MissingFolderWritesNothing) {
    // The write in the destructor fails here without an exception, and the folder is not created
    // for it.
    TempDir dir;
    { MyIni ini(dir.file("missing/t.ini")); }
    EXPECT_FALSE(dir.exists("missing"));
}
