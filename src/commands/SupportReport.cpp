/*
 * Builds the support report as one struct of plain facts, from files on disk, the settings, trust
 * verdicts, the journals and the system. Program files and journals go through the same
 * size-limited read, and one that is missing or unusable leaves its fields empty while gathering
 * goes on. The settings are read before the verdicts, which need the path of their file, and
 * before the journals, whose lines are stripped of the secrets that reading holds.
 */
#include "commands/SupportReport.h"

#include "Version.h"
#include "fm/FmLoader.h"
#include "fm/ImageArchitecture.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "platform/ExeFolder.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Trust.h"
#include "ppekk/Launcher.h"
#include "util/Sha256.h"

#ifndef ZORV_WINDOW_PROGRAM
#error "ZORV_WINDOW_PROGRAM must name the window program's file"
#endif

namespace Zorv {

namespace {

// More than any program, library or journal of ours; a larger file is
// named, not hashed.
constexpr std::size_t kMaxReadBytes = 64 * 1024 * 1024;
// Enough of an image for its headers.
constexpr std::size_t kImageHeaderBytes = 4096;

// Three results can be told apart: missing leaves exists false and problem empty, unusable sets
// exists and problem, and read fills in size and hash.
FileFacts fileFacts(const std::string& path) {
    FileFacts facts;
    facts.path = path;
    std::string bytes;
    switch (Platform::readRegularFile(path, bytes, kMaxReadBytes)) {
        case Platform::ReadStatus::Missing:
            return facts;
        case Platform::ReadStatus::Unusable:
            facts.exists = true;
            facts.problem = "not read: not a regular file, not readable, or larger than " +
                            std::to_string(kMaxReadBytes / (1024 * 1024)) + " MiB";
            return facts;
        case Platform::ReadStatus::Read:
            break;
    }
    facts.exists = true;
    facts.size = bytes.size();
    facts.sha256 = sha256Hex(bytes);
    // substr clamps, so a file shorter than the header limit is passed whole.
    facts.architecture = imageArchitecture(std::string_view(bytes).substr(0, kImageHeaderBytes));
    facts.fileVersion = Platform::fileVersion(path);
    return facts;
}

// What the elevated run's rule would say of each object it guards: kept
// here alone, whatever the rule's functions come to say.
std::vector<TrustVerdict> trustVerdicts(const std::string& folder, const std::string& library,
                                        const std::string& configFile) {
    // exists is recorded beside the refusal, so a reader can tell a verdict on a present object
    // from one on a path where nothing was found.
    const auto verdict = [](const char* what, const std::string& path, const char* use) {
        return TrustVerdict{what, path, Platform::fileExists(path), Platform::trustRefusal(path, use, true)};
    };
    const StartBatches batches = startBatches(ppekkFolder(folder));
    return {verdict("interface library", library, "load"), verdict("program folder", folder, "load from"),
            verdict("start batch", batches.start, "run"), verdict("PPEKK's batch", batches.ppekk, "run"),
            verdict("zorvcfg.ini", configFile, "read")};
}

// Gives nothing both for a missing file and for one that can't be read within the limit; `bytes`
// is then left as it was.
std::optional<std::uint64_t> fileSize(const std::string& path, std::string* bytes = nullptr) {
    std::string read;
    if (Platform::readRegularFile(path, read, kMaxReadBytes) != Platform::ReadStatus::Read) return std::nullopt;
    // Taken before the move below, after which the length of `read` is unspecified.
    const std::uint64_t size = read.size();
    if (bytes) *bytes = std::move(read);
    return size;
}

// The last `count` lines of a journal's bytes: without its byte-order
// mark and line ends, control characters as "?", secrets taken out.
std::vector<std::string> lastLines(const std::string& bytes, std::size_t count, const SettingsReading& settings) {
    std::vector<std::string> lines;
    std::size_t end = bytes.size();
    // Walks back from the end, so only the wanted tail is split. For "a\r\nb\r\n", end goes 6, 5,
    // 2, 0: the empty piece after the last line feed is skipped, then "b" and "a" are put in front
    // in turn. Empty lines don't count towards `count`, and end > 0 keeps end - 1 from wrapping.
    while (lines.size() < count && end > 0) {
        const std::size_t start = bytes.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = bytes.substr(from, end - from);
        // Only the piece that starts at byte 0 can carry the mark.
        if (from == 0 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        if (!line.empty()) lines.insert(lines.begin(), settings.withoutSecrets(line));
        end = from == 0 ? 0 : from - 1;
    }
    return lines;
}

JournalFacts journalFacts(const char* where, const std::string& folder, std::size_t count,
                          const SettingsReading& settings) {
    JournalFacts facts;
    facts.where = where;
    // With no folder the entry keeps only its `where`, so the place still appears in the report.
    if (folder.empty()) return facts;
    facts.path = Platform::pathInFolder(folder, Journal::kFileName);
    facts.olderPath = Platform::pathInFolder(folder, Journal::kOlderFileName);
    std::string bytes;
    facts.size = fileSize(facts.path, &bytes);
    facts.olderSize = fileSize(facts.olderPath);
    facts.lastLines = lastLines(bytes, count, settings);
    return facts;
}

}  // namespace

SupportReport gatherSupportReport(const std::string& folder, std::size_t journalLines) {
    SupportReport report;
    report.version = ZORV_VERSION;
    // Taken from the running executable's own path, not from `folder`, which may differ.
    report.commandLine = fileFacts(Platform::executablePath());
    report.window = fileFacts(Platform::pathInFolder(folder, ZORV_WINDOW_PROGRAM));
    report.library = fileFacts(Platform::pathInFolder(folder, interfaceLibraryFileName()));
    report.programArchitecture = programArchitecture();
    report.settings = std::make_unique<SettingsReading>(folder);
    // Needs report.library and report.settings filled in above.
    report.trust = trustVerdicts(folder, report.library.path, report.settings->file());
    report.journals.push_back(journalFacts("program folder", folder, journalLines, *report.settings));
    report.journals.push_back(journalFacts(
        "this user's folder",
        Platform::userStateFolder(Journal::kUserFolderWindows, Journal::kUserFolderPosix, false), journalLines,
        *report.settings));
    report.events = Platform::eventSource(SystemEvents::kWindowsSource, SystemEvents::kPosixIdent);
    report.system = Platform::systemFacts();
    return report;
}

}  // namespace Zorv
