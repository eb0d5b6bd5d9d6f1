#pragma once
// korekta diagnose's report for support: the programs' and the interface
// library's versions and hashes, what the elevated run's rule would say of
// the files it guards, the configuration as korekta config shows it, the
// journals, the event source and the system. Gathered without the
// interface library or the PPEKK, and read only: nothing is loaded to run,
// started, created or written (files are read; an image is mapped as data
// for its version). Texts are UTF-8. Nothing secret: zorvcfg.ini's secrets
// show only whether they are set, and the journals' lines lose any of
// their values (SettingsReading::withoutSecrets).
//
// One thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/Settings.h"
#include "platform/SystemFacts.h"

namespace Zorv {

// A file of the program folder.
struct FileFacts {
    std::string path;
    bool exists = false;
    std::optional<std::uint64_t> size;
    // Its version resource's file version (Windows); nothing on POSIX, or
    // when it has none.
    std::optional<std::string> fileVersion;
    // Of its bytes, in lower-case hexadecimal.
    std::optional<std::string> sha256;
    // The machine an image is built for ("32-bit"); nothing for another file.
    std::optional<std::string> architecture;
    // Why it was not read; empty when it was, or is missing.
    std::string problem;
};

// What the elevated run's rule (platform/Trust.h) would say of one object,
// whether or not this run is elevated.
struct TrustVerdict {
    // "interface library", "program folder", "start batch", "PPEKK's
    // batch", "zorvcfg.ini".
    std::string what;
    std::string path;
    bool exists = false;
    // The refusal's text (the account, what it may do, the command that
    // fixes it); nothing when an elevated run would use it.
    std::optional<std::string> refusal;
};

// One place the journal is written.
struct JournalFacts {
    // "program folder", "this user's folder".
    std::string where;
    std::string path;
    // Nothing when there is no file.
    std::optional<std::uint64_t> size;
    // The older half (kept after a rotation).
    std::string olderPath;
    std::optional<std::uint64_t> olderSize;
    // Its last lines, oldest first, control characters as "?".
    std::vector<std::string> lastLines;
};

struct SupportReport {
    // korekta's own version.
    std::string version;
    FileFacts commandLine;
    FileFacts window;
    FileFacts library;
    // The running program's machine ("32-bit").
    std::string programArchitecture;
    std::vector<TrustVerdict> trust;
    std::unique_ptr<SettingsReading> settings;
    std::vector<JournalFacts> journals;
    Platform::EventSourceFacts events;
    Platform::SystemFacts system;
};

// The report for the program folder `folder`, with at most `journalLines`
// lines of each journal.
SupportReport gatherSupportReport(const std::string& folder, std::size_t journalLines);

}  // namespace Zorv
