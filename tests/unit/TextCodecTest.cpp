#include <gtest/gtest.h>

#include "platform/TextCodec.h"

using namespace Zorv::Platform;

TEST(TextCodec, Windows1250RoundTrip) {
    const std::string cp1250 = "Nepodarilo sa pripoji\x9D na PPEKK";
    EXPECT_EQ(cp1250ToUtf8(cp1250), "Nepodarilo sa pripojiť na PPEKK");
    EXPECT_EQ(utf8ToCp1250("Nepodarilo sa pripojiť na PPEKK"), cp1250);
    EXPECT_EQ(cp1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextCodec, UnconvertibleCharactersBecomeOneMarkEach) {
    struct Row {
        std::string utf8;
        std::string cp1250;
    } rows[] = {
        {"a✓b", "a?b"},          // three bytes, not in Windows-1250
        {"x😀y", "x?y"},         // four bytes
        {"\xC3(z", "?(z"},       // a broken sequence: one mark, the rest kept
        {"\xE2\x9C", "?"},       // cut short at the end
        {"ť€", "\x9D\x80"},      // both have a Windows-1250 byte
    };
    for (const auto& r : rows) EXPECT_EQ(utf8ToCp1250(r.utf8), r.cp1250) << r.utf8;
    // 0x81 has no character in Windows-1250.
    EXPECT_EQ(cp1250ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
}

TEST(TextCodec, FirstCharacterWithoutAWindows1250Byte) {
    struct Row {
        const char* utf8;
        char32_t codePoint;  // 0: none
        std::size_t position;
    } rows[] = {
        {"", 0, 0},
        {"Ko\xC5\xA1ice \xC4\x8D" "as \xE2\x82\xAC", 0, 0},  // š, č and € are in 1250
        {"a\xD0\x96" "b", 0x0416, 2},                        // Cyrillic
        {"12\xEF\xBC\x93", 0xFF13, 3},                       // a full-width digit
        {"x\xF0\x9F\x98\x80", 0x1F600, 2},                   // beyond the basic plane
        {"ok\xC3(", 0xFFFD, 3},                              // a broken sequence
    };
    for (const auto& r : rows) {
        const auto bad = firstUnencodable(r.utf8);
        if (r.codePoint == 0) {
            EXPECT_FALSE(bad) << r.utf8;
            continue;
        }
        ASSERT_TRUE(bad) << r.utf8;
        EXPECT_EQ(bad->codePoint, r.codePoint) << r.utf8;
        EXPECT_EQ(bad->position, r.position) << r.utf8;
    }
    EXPECT_EQ(codePointText(0x416), "U+0416");
    EXPECT_EQ(codePointText(0x1F600), "U+1F600");
}

TEST(TextCodec, Utf8ToUtf16AndBack) {
    const std::string text = "a\xC5\xBE\xD0\x96\xF0\x9F\x98\x80";
    EXPECT_EQ(utf8ToUtf16(text, false), std::string("a\0~\x01\x16\x04=\xD8\x00\xDE", 10));
    EXPECT_EQ(utf8ToUtf16(text, true), std::string("\0a\x01~\x04\x16\xD8=\xDE\x00", 10));
    for (bool big : {false, true}) EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text, big), big), text);
    EXPECT_EQ(utf8ToUtf16("\xC3", false), std::string("\xFD\xFF", 2));
}
