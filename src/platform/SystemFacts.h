#pragma once
// What a support report says of the system the programs run on: the
// system and its version, its code pages, a file's version resource and
// the system log's event source. Read only: nothing here changes, creates
// or loads anything for use. One half per platform, chosen by CMake.

#include <optional>
#include <string>

namespace Zorv::Platform {

struct SystemFacts {
    // "Windows 10.0.19045, 32-bit program on 64-bit Windows, wine 8.0";
    // "Linux 6.1.0-18-amd64 x86_64".
    std::string system;
    // Windows: "ANSI 1250, OEM 852, console output 852" (no console: "none");
    // POSIX, which has none: the locale's variables that are set.
    std::string codePages;
    // runsElevated() (platform/Trust.h).
    bool elevated = false;
};
SystemFacts systemFacts();

// The file version in a Windows image's version resource (its
// VS_FIXEDFILEINFO), "1.0.0.0"; nothing when it has none, cannot be read,
// or on POSIX, whose shared libraries carry none. The image is mapped as
// data, never run.
std::optional<std::string> fileVersion(const std::string& path);

// The event source of the system's log (journal/SystemEvents.h).
struct EventSourceFacts {
    // Windows: whether `windowsSource` is registered under
    // HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application; nothing
    // on POSIX, where syslog needs no registration.
    std::optional<bool> registered;
    // Windows: its EventMessageFile; empty when none.
    std::string messageFile;
    // For people: what applies.
    std::string text;
};
EventSourceFacts eventSource(const std::string& windowsSource, const std::string& posixIdent);

}  // namespace Zorv::Platform
