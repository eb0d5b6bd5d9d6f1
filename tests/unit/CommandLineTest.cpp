/*
 * Checks how a Windows command line is split into arguments, and that quoteArgument is the inverse
 * of that splitting. A table of lines pins the splitting rules first; the last test then quotes
 * arguments, splits the line again and expects the same text back.
 */
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

using Zorv::Platform::quoteArgument;
using Zorv::Platform::splitCommandLine;

namespace {

struct SplitCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::wstring line;
    std::vector<std::wstring> args;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(CommandLineSplit, SplitsAsTheCRuntime) { EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().args); }

// In the program name backslashes are literal and do not escape a quote. In later arguments a pair
// before a quote gives one backslash and the quote still groups, so a\\"b c" is a\b c; an odd one
// makes the quote literal.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSplit,
    ::testing::Values(
        SplitCase{"Empty", L"", {}},
        SplitCase{"ProgramOnly", L"korekta.exe", {L"korekta.exe"}},
        SplitCase{"BlanksAndTabs", L"k  a\tb ", {L"k", L"a", L"b"}},
        SplitCase{"QuotedProgramKeepsBackslashes", L"\"C:\\a b\\k.exe\" x", {L"C:\\a b\\k.exe", L"x"}},
        SplitCase{"ProgramEndsAtBlankWithoutQuote", L"C:\\k\\\"x y", {L"C:\\k\\\"x", L"y"}},
        SplitCase{"QuotesGroup", L"k \"a b\" c\"d e\"f", {L"k", L"a b", L"cd ef"}},
        SplitCase{"EmptyQuoted", L"k \"\" x", {L"k", L"", L"x"}},
        SplitCase{"EvenBackslashesBeforeQuote", L"k a\\\\\"b c\"", {L"k", L"a\\b c"}},
        SplitCase{"OddBackslashesBeforeQuote", L"k a\\\"b", {L"k", L"a\"b"}},
        SplitCase{"BackslashesElsewhereLiteral", L"k C:\\x\\\\y\\", {L"k", L"C:\\x\\\\y\\"}},
        SplitCase{"TwoQuotesInsideQuotes", L"k \"a\"\"b\"", {L"k", L"a\"b"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", L"k \"a b", {L"k", L"a b"}},
        SplitCase{"LettersBeyondAscii", L"k \u013Dubom\u00EDr \u0416 \uFF11", {L"k", L"\u013Dubom\u00EDr", L"\u0416", L"\uFF11"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
    const std::wstring args[] = {L"",
                                 L"plain",
                                 L"with blank",
                                 L"tab\there",
                                 L"quote\"inside",
                                 L"\"",
                                 L"ends with backslash\\",
                                 L"C:\\kasa 1 & 2 ^ (x)\\",
                                 L"back\\\\\"slash",
                                 L"\u010Das \u0416\u0443\u043A"};
    for (const std::wstring& a : args) {
        // The argument stands before another one, so a closing quote lost to a trailing backslash
        // would swallow "end" and change the count.
        const std::vector<std::wstring> split = splitCommandLine(L"k.exe " + quoteArgument(a) + L" end");
        ASSERT_EQ(split.size(), 3u);
        EXPECT_EQ(split[1], a);
        EXPECT_EQ(split[2], L"end");
    }
    EXPECT_EQ(quoteArgument(L"plain"), L"plain");
}
