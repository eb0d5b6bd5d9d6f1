// The text helpers every layer shares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Strings.h"

namespace Zorv {
namespace {

// The number of pieces is the number of separators plus one. A separator at the end therefore
// leaves an empty last piece, and an empty text gives one empty piece, not none.
TEST(Split, Pieces) {
    struct Row {
        std::string text;
        std::vector<std::string> pieces;
    } rows[] = {
        {"a;b;", {"a", "b", ""}},
        {"", {""}},
        {";", {"", ""}},
        {"abc", {"abc"}},
        {";;x", {"", "", "x"}},
    };
    for (const auto& r : rows) EXPECT_EQ(split(r.text, ';'), r.pieces) << r.text;
}

TEST(Trim, DropsTheBlanksAtBothEndsOnly) {
    // The zero byte in the last row is no blank either; its length is given so that it is part of
    // the text.
    struct Row {
        std::string text;
        std::string trimmed;
    } rows[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  key = value \r", "key = value"},
        {"a \t b", "a \t b"},
        {"\xA9 2021 ", "\xA9 2021"},  // bytes above ASCII are no blanks
        {std::string("x\0", 2), std::string("x\0", 2)},
    };
    for (const auto& r : rows) EXPECT_EQ(trim(r.text), r.trimmed) << r.text;
}

TEST(LowerAscii, LowersTheAsciiLettersOnly) {
    EXPECT_EQ(lowerAscii("Onyx BLUE-2 [QFrame#Panel1]"), "onyx blue-2 [qframe#panel1]");
    // Windows-1250 Č and Ľ stay.
    EXPECT_EQ(lowerAscii("\xC8\xBC"), "\xC8\xBC");
    // These two characters stand directly before A and directly after Z, so a range wider by one
    // would change them.
    EXPECT_EQ(lowerAscii('@'), '@');
    EXPECT_EQ(lowerAscii('['), '[');
    EXPECT_EQ(lowerAscii('Z'), 'z');
}

}  // namespace
}  // namespace Zorv
