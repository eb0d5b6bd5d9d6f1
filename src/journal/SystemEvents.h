#pragma once
// Events for monitoring: a few outcomes of both programs go to the
// system's own log, where a chain's monitoring agents collect them without
// reading a file: on Windows the Application event log under the event
// source "Korekta Bloku" (its texts in korekta.exe's message table, the
// package registers the source), on POSIX syslog as "korekta-bloku".
//
//   1000 information  a correction done
//   1001 error        a correction that failed: the error's class, the
//                     response code and the PPEKK's code
//   1002 warning      the PPEKK could not be reached (it did not answer,
//                     the connection failed, --timeout passed)
//   1003 error        the interface library could not be loaded
//
// The texts are src/journal/SystemEvents.mc's. A report that fails changes
// nothing the program does. Safe to call from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "errors/ErrorFacts.h"
#include "platform/Platform.h"

namespace Zorv {

struct SystemEvent {
    Platform::EventLevel level;
    std::uint32_t id;
    // The message's inserts %1, %2, ... in order, UTF-8; %1 is the program.
    std::vector<std::string> inserts;
};

class SystemEvents {
public:
    static constexpr const char* kWindowsSource = "Korekta Bloku";
    static constexpr const char* kPosixIdent = "korekta-bloku";
    static constexpr std::uint32_t kCorrectionDone = 1000;
    static constexpr std::uint32_t kCorrectionFailed = 1001;
    static constexpr std::uint32_t kPpekkUnreachable = 1002;
    static constexpr std::uint32_t kLibraryNotLoaded = 1003;

    using Sink = std::function<void(const SystemEvent&)>;
    // The events of `program` ("korekta", "window") go to `sink`; without
    // one, to the system's log.
    explicit SystemEvents(std::string program, Sink sink = {});

    // `code` (UTF-8) corrected the document at the PPEKK at `host`.
    void correctionDone(const std::string& code, const std::string& host);
    // A command that failed with `error`: the event its kind names
    // (ErrorKinds.h): the interface library missing is 1003, a PPEKK that
    // could not be reached 1002 (for a correction too: nothing was
    // corrected), another failed correction 1001; any other failure is no
    // event. `command` names it ("status", "Connect", ...); `host` is the
    // PPEKK's address, empty when not known.
    void commandFailed(const std::string& command, bool correction, const std::string& host,
                       const ErrorFacts& error);
    // The event's text, its message with the inserts in place: what the
    // event log shows, and what syslog gets.
    static std::string text(const SystemEvent& event);

private:
    void report(Platform::EventLevel level, std::uint32_t id, std::vector<std::string> inserts);

    std::string program_;
    Sink sink_;
};

}  // namespace Zorv
