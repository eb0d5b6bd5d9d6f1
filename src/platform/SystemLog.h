#pragma once
// The system's log, for monitoring: the Application event log on Windows,
// syslog on POSIX. The half is chosen by the build.

#include <cstdint>
#include <string>
#include <vector>

namespace Zorv::Platform {

// How grave an event for the system's log is.
enum class EventLevel { information, warning, error };

// Reports one event to the system's log, for monitoring. Windows: the
// Application event log, under the event source `windowsSource`, as the
// message `id` of that source's message table with `inserts` (UTF-8).
// POSIX: syslog (facility user), under `posixIdent` with the process id,
// `text` (UTF-8, the message already formatted). Nothing is waited on
// longer than the system's own call, and a failure (no log service) is
// ignored. Safe from any thread.
void reportSystemEvent(const std::string& windowsSource, const std::string& posixIdent, EventLevel level,
                       std::uint32_t id, const std::vector<std::string>& inserts, const std::string& text);

}  // namespace Zorv::Platform
