#include <gtest/gtest.h>

#include "platform/TextCodec.h"

using namespace Zorv::Platform;

TEST(TextCodec, Windows1250RoundTrip) {
    const std::string ansi = "Nepodarilo sa pripoji\x9D na PPEKK";
    EXPECT_EQ(ansiToUtf8(ansi), "Nepodarilo sa pripojiť na PPEKK");
    EXPECT_EQ(utf8ToAnsi("Nepodarilo sa pripojiť na PPEKK"), ansi);
    EXPECT_EQ(ansiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextCodec, UnconvertibleCharactersBecomeOneMarkEach) {
    struct Row {
        std::string utf8;
        std::string ansi;
    } rows[] = {
        {"a✓b", "a?b"},          // three bytes, not in Windows-1250
        {"x😀y", "x?y"},         // four bytes
        {"\xC3(z", "?(z"},       // a broken sequence: one mark, the rest kept
        {"\xE2\x9C", "?"},       // cut short at the end
        {"ť€", "\x9D\x80"},      // both have a Windows-1250 byte
    };
    for (const auto& r : rows) EXPECT_EQ(utf8ToAnsi(r.utf8), r.ansi) << r.utf8;
    // 0x81 has no character in Windows-1250.
    EXPECT_EQ(ansiToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
}
