// docs/korekta.md's exit codes, commands and error classes are korekta's
// own tables as they stand: a row or a kind added, removed or reworded in
// the code fails here until the reference says so too.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "errors/ErrorKinds.h"
#include "errors/ExitCodes.h"

namespace {

// Reads the file afresh on each call. A file that cannot be opened gives an empty text, in which
// no row is found.
std::string reference() {
    std::ifstream in(ZORV_DOCS_DIR "/korekta.md", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A table row's cells, trimmed; "| a | b |" gives {"a", "b"}.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    // Text before the first bar and after the last is dropped, so a carriage return kept by the
    // binary read does no harm there. A row with fewer than two bars gives no cells.
    std::size_t at = row.find('|');
    while (at != std::string::npos) {
        const std::size_t next = row.find('|', at + 1);
        if (next == std::string::npos) break;
        std::string cell = row.substr(at + 1, next - at - 1);
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        // A blank cell stays as an empty string, so the cells after it keep their column numbers.
        out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
        at = next;
    }
    return out;
}

std::string withoutBackticks(std::string text) {
    std::erase(text, '`');
    return text;
}

// The names written `so` in a text.
std::set<std::string> codeNames(const std::string& text) {
    std::set<std::string> out;
    for (std::size_t at = text.find('`'); at != std::string::npos;) {
        const std::size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        out.insert(text.substr(at + 1, end - at - 1));
        // Goes on after the closing backtick; otherwise the words between two names would be taken
        // for a name.
        at = text.find('`', end + 1);
    }
    return out;
}

// The first line that begins with `start`.
std::string lineStarting(const std::string& start) {
    for (const std::string& line : lines(reference())) {
        if (line.rfind(start, 0) == 0) return line;
    }
    // Empty when nothing matches; its cells are then empty too, and callers fail on the size or on
    // at().
    return {};
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

TEST(ReferenceDocs, TheExitCodeTableIsKorektasInOrderAndSaysWhatEachCodeMeans) {
    const std::string header = lineStarting("| Exit code |");
    ASSERT_FALSE(header.empty()) << "docs/korekta.md has no exit code table";
    std::vector<std::vector<std::string>> rows;
    const auto all = lines(reference());
    // Skips the heading and the dashes below it, then takes rows up to the first line without a
    // leading bar.
    for (auto line = std::find(all.begin(), all.end(), header) + 2; line != all.end() && startsWith(*line, "|");
         ++line) {
        rows.push_back(cells(*line));
    }
    // Must hold before the loop, which uses one index for both tables; comparing by position is
    // what checks the order.
    ASSERT_EQ(rows.size(), std::size(Zorv::kExitCodes));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Zorv::ExitCodeMeaning& code = Zorv::kExitCodes[i];
        ASSERT_EQ(rows[i].size(), 3U) << "row " << i;
        EXPECT_EQ(rows[i][0], std::to_string(code.code));
        // Only the beginning has to match, so the reference may say more after the code's own
        // text.
        EXPECT_PRED2(startsWith, withoutBackticks(rows[i][1]), code.status) << "exit code " << code.code;
        // A null text marks a code that the reference must call "not used". It is ruled out first
        // because both later branches read the text as a string.
        if (!code.otherCommands) {
            EXPECT_PRED2(startsWith, rows[i][2], "not used") << "exit code " << code.code;
        } else if (rows[i][2] != "the same") {
            EXPECT_PRED2(startsWith, withoutBackticks(rows[i][2]), code.otherCommands) << "exit code " << code.code;
        } else {
            // The shorthand passes only if the two texts in the code have the same characters.
            EXPECT_STREQ(code.otherCommands, code.status) << "exit code " << code.code;
        }
    }
}

TEST(ReferenceDocs, TheCommandsNamedAreKorektasCommands) {
    std::set<std::string> commands;
    std::set<std::string> others;
    for (const Zorv::CliCommand& row : Zorv::cliCommands()) {
        commands.insert(row.name);
        // status has a column of its own in the exit code table, so the third heading names the
        // commands besides it.
        if (std::string(row.name) != "status") others.insert(row.name);
    }
    const std::vector<std::string> header = cells(lineStarting("| Exit code |"));
    ASSERT_EQ(header.size(), 3U);
    EXPECT_EQ(codeNames(header[2]), others) << "the exit code table's heading";

    std::set<std::string> field = codeNames(cells(lineStarting("| `command` |")).at(1));
    // null may stand among the field's values but is no command; erasing it does nothing if it is
    // absent.
    field.erase("null");
    EXPECT_EQ(field, commands) << "the JSON's command field";
}

TEST(ReferenceDocs, TheJsonErrorClassesAreTheErrorKindsNames) {
    std::set<std::string> names;
    for (const Zorv::ErrorKindRow& row : Zorv::kErrorKinds) names.insert(row.name);
    const std::vector<std::string> row = cells(lineStarting("| `error.class` |"));
    ASSERT_EQ(row.size(), 2U);
    // Compared as sets: order and repeats do not count, but a name missing on either side fails.
    EXPECT_EQ(codeNames(row[1]), names);
}
