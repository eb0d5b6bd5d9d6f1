// fix-error --only-codes LIST: what a list holds, and what is no list.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cli/CodeList.h"

using Zorv::CodeList;

// Each row parses one list, then asks for codes in it and codes just outside: for 7,41-44 the
// codes 6, 8, 40 and 45 must be out, so a bound off by one fails. Order and leading zeros do not
// matter, and a range may hold one code or reach the largest int32.
TEST(CodeList, HoldsItsCodesAndRangesAndNothingElse) {
    const struct {
        const char* list;
        std::vector<std::int32_t> in;
        std::vector<std::int32_t> out;
    } rows[] = {
        {"7,41-44", {7, 41, 42, 43, 44}, {0, 6, 8, 40, 45, 46, -7}},
        {"0", {0}, {1, -1}},
        {"46", {46}, {45, 47}},
        {"5-5", {5}, {4, 6}},
        {"1-53", {1, 27, 53}, {0, 54}},
        {"007,3", {7, 3}, {0, 4}},
        {"44,41-43,7", {7, 41, 42, 43, 44}, {8, 45}},
        {"0-2147483647", {0, 1, std::numeric_limits<std::int32_t>::max()}, {-1, std::numeric_limits<std::int32_t>::min()}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        std::string problem;
        const auto list = CodeList::parse(row.list, problem);
        // ASSERT, because the checks below dereference the list; a failure prints the parser's
        // reason and leaves the later rows unrun.
        ASSERT_TRUE(list) << problem;
        EXPECT_EQ(problem, "");
        for (std::int32_t code : row.in) EXPECT_TRUE(list->contains(code)) << code;
        for (std::int32_t code : row.out) EXPECT_FALSE(list->contains(code)) << code;
    }
}

// One bad piece refuses the whole list, and the message names only that piece: 7,,8 fails on the
// empty text between the commas, 7,9-8 on 9-8 although 7 is a code.
TEST(CodeList, AnythingElseIsNoListAndSaysWhy) {
    const char* const neither =
        " is neither a code (0 to 2147483647) nor a range of two (41-44); a list is codes and ranges separated by "
        "commas, such as 7,41-44";
    const struct {
        const char* text;
        // A std::string, since rows join a quoted piece to the shared ending and two char pointers
        // cannot be added.
        std::string problem;
    } rows[] = {
        {"", "''" + std::string(neither)},
        {"7,", "''" + std::string(neither)},
        {",7", "''" + std::string(neither)},
        {"7,,8", "''" + std::string(neither)},
        {"7 ,8", "'7 '" + std::string(neither)},
        {" 7", "' 7'" + std::string(neither)},
        {"+7", "'+7'" + std::string(neither)},
        {"-7", "'-7'" + std::string(neither)},
        {"7-", "'7-'" + std::string(neither)},
        {"-", "'-'" + std::string(neither)},
        {"1-2-3", "'1-2-3'" + std::string(neither)},
        {"x", "'x'" + std::string(neither)},
        {"7;8", "'7;8'" + std::string(neither)},
        {"2147483648", "'2147483648'" + std::string(neither)},
        {"0x10", "'0x10'" + std::string(neither)},
        {"44-41", "the range 44-41 ends before it begins"},
        {"7,9-8", "the range 9-8 ends before it begins"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string problem;
        EXPECT_FALSE(CodeList::parse(row.text, problem));
        EXPECT_EQ(problem, row.problem);
    }
}
