// Platform::LogFile: lines appended whole, the file renamed once it has
// reached its limit, by one writer only, and a file that cannot be written
// skipped. Runs on every platform (under wine for Windows).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/Files.h"
#include "platform/LogFile.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using Zorv::Platform::LogFile;
using Zorv::Testing::logFileLines;
using Zorv::Testing::TempDir;

namespace {

// "line 7 ...", 20 bytes without the line end.
std::string numbered(int n) {
    std::string text = "line " + std::to_string(n) + " ";
    return text + std::string(20 - text.size(), '.');
}

std::vector<std::string> numberedFrom(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) lines.push_back(numbered(n));
    return lines;
}

// The number in a line made by numbered().
int numberOf(const std::string& line) { return std::stoi(line.substr(5)); }

class LogFileTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("x.log"); }
    std::string older() const { return dir.file("x.1.log"); }
    std::vector<std::string> lines() const { return logFileLines(dir.read("x.log")); }
    std::vector<std::string> olderLines() const { return logFileLines(dir.read("x.1.log")); }

    TempDir dir;
};

}  // namespace

TEST_F(LogFileTest, EachLineEndsInTheSystemsWay) {
    LogFile file(path(), older(), 1 << 20);
    EXPECT_TRUE(file.appendLine("first"));
    EXPECT_TRUE(file.appendLine("druh\xC3\xBD \xC4\x8D"));
    file.close();
    EXPECT_TRUE(file.appendLine(""));
    const std::string mark = Zorv::Testing::windowsLogFiles() ? "\xEF\xBB\xBF" : "";
    const std::string end = Zorv::Testing::logLineEnd();
    EXPECT_EQ(dir.read("x.log"), mark + "first" + end + "druh\xC3\xBD \xC4\x8D" + end + end);
    EXPECT_FALSE(dir.exists("x.1.log"));
}

// What an opened file already holds decides whether a line end comes
// first: a line cut short (a full disk) is ended; a whole line, or only the
// byte-order mark of a file another writer has just made, is not.
TEST_F(LogFileTest, ALineEndIsAddedOnlyAfterACutLine) {
    const std::string mark = Zorv::Testing::windowsLogFiles() ? "\xEF\xBB\xBF" : "";
    const std::string end = Zorv::Testing::logLineEnd();
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"only the mark", mark, mark + "next" + end},
        {"a whole line", mark + "whole" + end, mark + "whole" + end + "next" + end},
        {"a cut line", mark + "cut sh", mark + "cut sh" + end + "next" + end},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        dir.write("x.log", r.before);
        LogFile file(path(), older(), 1 << 20);
        EXPECT_TRUE(file.appendLine("next"));
        file.close();
        EXPECT_EQ(dir.read("x.log"), r.after);
    }
}

TEST_F(LogFileTest, RenamedOnceItHasReachedTheLimitAndTheOlderOneReplaced) {
    // Looked at every 50 bytes written.
    const std::uint64_t limit = 400;
    LogFile file(path(), older(), limit);
    for (int n = 1; n <= 30; ++n) ASSERT_TRUE(file.appendLine(numbered(n)));
    // Nothing lost, nothing twice: the older file, then the new one.
    std::vector<std::string> kept = olderLines();
    ASSERT_FALSE(kept.empty());
    const std::uint64_t olderSize = std::filesystem::file_size(Zorv::Testing::fsPath(older()));
    EXPECT_GE(olderSize, limit);
    EXPECT_LT(olderSize, limit + 50 + 25);
    const std::vector<std::string> current = lines();
    kept.insert(kept.end(), current.begin(), current.end());
    EXPECT_EQ(kept, numberedFrom(1, 30));

    // Once more: the first generation goes, the two newest stay, whole.
    for (int n = 31; n <= 60; ++n) ASSERT_TRUE(file.appendLine(numbered(n)));
    kept = olderLines();
    ASSERT_FALSE(kept.empty());
    EXPECT_GT(numberOf(kept.front()), 1);
    for (const std::string& line : lines()) kept.push_back(line);
    EXPECT_EQ(kept, numberedFrom(numberOf(kept.front()), 60));
}

TEST_F(LogFileTest, AFileAtTheLimitWhenOpenedIsRenamedBeforeTheFirstLine) {
    const std::string full = Zorv::Testing::windowsLogFiles() ? "\xEF\xBB\xBF" + std::string(97, 'x') + "\r\n"
                                                              : std::string(99, 'x') + "\n";
    dir.write("x.log", full);
    dir.write("x.1.log", "oldest\n");
    LogFile file(path(), older(), 100);
    ASSERT_TRUE(file.appendLine("new"));
    EXPECT_EQ(dir.read("x.1.log"), full);
    EXPECT_EQ(lines(), std::vector<std::string>{"new"});
}

// Two writers on one file, as the window and korekta are: one renames it,
// the other, still holding the renamed file, finds out at its next look
// and goes on in the new one. Neither renames the other's new file, so no
// line is lost.
TEST_F(LogFileTest, OnlyOneWriterRenamesAndTheOtherFollows) {
    LogFile a(path(), older(), 400);
    LogFile b(path(), older(), 400);
    ASSERT_TRUE(b.appendLine(numbered(1)));
    for (int n = 2; n <= 25; ++n) ASSERT_TRUE(a.appendLine(numbered(n)));
    ASSERT_TRUE(dir.exists("x.1.log"));
    for (int n = 26; n <= 35; ++n) ASSERT_TRUE(b.appendLine(numbered(n)));
    ASSERT_TRUE(a.appendLine(numbered(36)));

    std::vector<std::string> all = olderLines();
    EXPECT_EQ(all.front(), numbered(1)) << "the first file was renamed once";
    for (const std::string& line : lines()) all.push_back(line);
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return numberOf(x) < numberOf(y); });
    EXPECT_EQ(all, numberedFrom(1, 36));
    EXPECT_EQ(lines().back(), numbered(36));
    EXPECT_NE(std::find(lines().begin(), lines().end(), numbered(35)), lines().end()) << "b moved on";
}

// A file at its limit whose rename is blocked (a folder holds the older
// file's name) takes no more lines: it stays within the limit and one
// look's worth of lines, and says it is full.
TEST_F(LogFileTest, AFileThatCannotBeRenamedStopsAtItsLimit) {
    std::filesystem::create_directories(Zorv::Testing::fsPath(older()) / "in-the-way");
    const std::uint64_t limit = 400;
    LogFile file(path(), older(), limit);
    int written = 0;
    for (int n = 1; n <= 100; ++n) written += file.appendLine(numbered(n)) ? 1 : 0;
    EXPECT_EQ(file.problem(), LogFile::Problem::full);
    EXPECT_EQ(lines(), numberedFrom(1, written));
    const std::uint64_t size = std::filesystem::file_size(Zorv::Testing::fsPath(path()));
    EXPECT_GE(size, limit);
    EXPECT_LT(size, limit + 50 + 25);
    // Not even a new writer, nor this one after close, grows it.
    file.close();
    EXPECT_FALSE(file.appendLine("no more"));
    LogFile another(path(), older(), limit);
    EXPECT_FALSE(another.appendLine("no more"));
    EXPECT_EQ(another.problem(), LogFile::Problem::full);
    EXPECT_EQ(std::filesystem::file_size(Zorv::Testing::fsPath(path())), size);
    // Once the name is free, the next writer renames it and goes on.
    std::filesystem::remove_all(Zorv::Testing::fsPath(older()));
    LogFile later(path(), older(), limit);
    EXPECT_TRUE(later.appendLine("kept"));
    EXPECT_EQ(lines(), std::vector<std::string>{"kept"});
}

TEST_F(LogFileTest, WhatCannotBeWrittenIsSkippedAndTriedAgainAfterClose) {
    std::filesystem::create_directory(Zorv::Testing::fsPath(path()));
    LogFile file(path(), older(), 1 << 20);
    EXPECT_FALSE(file.appendLine("lost"));
    EXPECT_EQ(file.problem(), LogFile::Problem::notAFile);
    std::filesystem::remove(Zorv::Testing::fsPath(path()));
    EXPECT_FALSE(file.appendLine("lost too: not tried before close"));
    file.close();
    EXPECT_TRUE(file.appendLine("kept"));
    EXPECT_EQ(lines(), std::vector<std::string>{"kept"});

    LogFile nowhere(dir.file("missing") + Zorv::Platform::pathSeparator() + "x.log", older(), 1 << 20);
    EXPECT_FALSE(nowhere.appendLine("lost"));
}

// A file at the name that has a second name elsewhere (a hard link, which
// a user may make to a file they can only read) is never written through;
// a hard link at the older name is replaced by the rename, not written.
TEST_F(LogFileTest, AHardLinkIsNeverWrittenThrough) {
    using Zorv::Testing::fsPath;
    const std::string script = "@echo off\r\nrem maintenance\r\n";
    dir.write("maintenance.cmd", script);
    std::filesystem::create_hard_link(fsPath(dir.file("maintenance.cmd")), fsPath(path()));
    {
        LogFile file(path(), older(), 1 << 20);
        EXPECT_FALSE(file.appendLine("127.0.0.1&echo INJECTED>injected.txt&rem"));
        EXPECT_EQ(file.problem(), LogFile::Problem::secondName);
        file.close();
        EXPECT_FALSE(file.appendLine("again, after close"));
    }
    EXPECT_EQ(dir.read("maintenance.cmd"), script);

    std::filesystem::remove(fsPath(path()));
    std::filesystem::create_hard_link(fsPath(dir.file("maintenance.cmd")), fsPath(older()));
    LogFile file(path(), older(), 64);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(file.appendLine(numbered(n)));
    file.close();
    EXPECT_EQ(dir.read("maintenance.cmd"), script);
    EXPECT_FALSE(olderLines().empty());
}

// Two processes appending at once, one keeping the file open, the other
// opening it for every line, with one rename on the way: every line whole,
// each once, and each writer's lines in their order within a file.
TEST_F(LogFileTest, TwoProcessesAtOnceGiveWholeLines) {
    const int count = 2000;
    const std::string limit = std::to_string(96 * 1024);
    std::vector<std::unique_ptr<Zorv::Testing::Process>> writers;
    for (const char* mode : {"held", "each"}) {
        const std::string tag = std::string(mode) == "held" ? "A" : "B";
        writers.push_back(std::make_unique<Zorv::Testing::Process>(
            Zorv::Testing::programPath("zorv-test-logwriter"),
            std::vector<std::string>{path(), older(), limit, std::to_string(count), tag, mode, dir.file("go")}));
        ASSERT_TRUE(writers.back()->started());
    }
    dir.write("go", "");
    for (auto& w : writers) {
        const auto code = w->wait(120s);
        ASSERT_TRUE(code.has_value()) << "a writer did not finish";
        EXPECT_EQ(*code, 0);
    }

    ASSERT_TRUE(dir.exists("x.1.log")) << "the limit was reached once";
    static const std::regex form(R"(([AB]) (\d+) \.{24})");
    std::map<std::string, std::vector<int>> seen;
    for (const auto& file : {olderLines(), lines()}) {
        std::map<std::string, int> last;
        for (const std::string& line : file) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, form)) << "not a whole line: " << line;
            const int n = std::stoi(m[2]);
            EXPECT_GT(n, last[m[1]]) << "out of order: " << line;
            last[m[1]] = n;
            seen[m[1]].push_back(n);
        }
    }
    for (const char* tag : {"A", "B"}) {
        std::vector<int>& numbers = seen[tag];
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(count)) << tag;
        for (int n = 1; n <= count; ++n) EXPECT_EQ(numbers[static_cast<std::size_t>(n - 1)], n) << tag;
    }
}
