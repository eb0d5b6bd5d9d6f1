#pragma once
// Reading back what Platform::LogFile and the support journal wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/EventText.h"

namespace Zorv::Testing {

// Windows ends a log file's lines in CR LF and starts the file with the
// UTF-8 byte-order mark; POSIX ends them in LF alone.
inline bool windowsLogFiles() { return Platform::pathSeparator() == '\\'; }
inline std::string logLineEnd() { return windowsLogFiles() ? "\r\n" : "\n"; }

// The lines of a log file's bytes. A file without the byte-order mark on
// Windows, a last line without its end, or a line with a stray CR or LF
// fails the current test.
inline std::vector<std::string> logFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    std::size_t at = 0;
    if (windowsLogFiles()) {
        EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark: " << bytes.substr(0, 40);
        at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    }
    const std::string end = logLineEnd();
    while (at < bytes.size()) {
        const std::size_t next = bytes.find(end, at);
        if (next == std::string::npos) {
            ADD_FAILURE() << "a line without its end: " << bytes.substr(at);
            break;
        }
        const std::string line = bytes.substr(at, next - at);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a stray line break in: " << line;
        lines.push_back(line);
        at = next + end.size();
    }
    return lines;
}

struct JournalLine {
    std::string stamp;  // "2026-12-16 14:02:07.412"
    std::uint32_t pid = 0;
    std::string source;
    std::string text;
};

// The journal's lines, each taken apart; one not of the journal's form
// fails the current test.
inline std::vector<JournalLine> journalLines(const std::string& bytes) {
    static const std::regex form(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d) \[(\d+)\] ([a-z]+): (.*))");
    std::vector<JournalLine> lines;
    for (const std::string& line : logFileLines(bytes)) {
        std::smatch m;
        if (!std::regex_match(line, m, form)) {
            ADD_FAILURE() << "not a journal line: " << line;
            continue;
        }
        lines.push_back({m[1], static_cast<std::uint32_t>(std::stoul(m[2])), m[3], m[4]});
    }
    return lines;
}

// The texts of the journal's lines, comparable between runs: durations
// taken off the library calls and probes, and `host` (when given) written
// as HOST.
inline std::vector<std::string> journalTexts(const std::string& bytes, const std::string& host = {}) {
    std::vector<std::string> texts;
    for (const JournalLine& line : journalLines(bytes)) texts.push_back(comparableEvent(line.text, host));
    return texts;
}

// `texts` are `head`, then the start rule's probes 1..n, each once, of
// which only the last answered, then `tail`.
inline void expectProbesBetween(const std::vector<std::string>& texts, const std::vector<std::string>& head,
                                const std::vector<std::string>& tail) {
    ASSERT_GE(texts.size(), head.size() + 1 + tail.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(tail.size()), texts.end()), tail);
    const std::size_t probes = texts.size() - head.size() - tail.size();
    for (std::size_t i = 0; i < probes; ++i) {
        const std::string answer = i + 1 == probes ? "0" : "-1";
        EXPECT_EQ(texts[head.size() + i], "probe " + std::to_string(i + 1) + ": clearDisplay -> " + answer);
    }
}

}  // namespace Zorv::Testing
