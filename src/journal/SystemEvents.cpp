/*
 * Turns an outcome into a numbered event with text inserts and hands it to the sink given at
 * construction or, without one, to the system's log. correctionDone and commandFailed choose the
 * level, the id and the inserts; report adds the program's name and sends the event on. It builds
 * the message text just for the system's log; a sink gets the bare event.
 */
#include "journal/SystemEvents.h"

#include <utility>

namespace Zorv {

namespace {

struct Message {
    std::uint32_t id;
    const char* text;
};

// From src/journal/SystemEvents.mc, by cmake/ZorvSystemEvents.cmake.
constexpr Message kMessages[] = {
#include "SystemEventTexts.inc"
};

// An absent code still fills its place, as "none", so the inserts after it keep their numbers.
std::string codeText(const std::optional<std::int32_t>& code) { return code ? std::to_string(*code) : "none"; }

std::string hostText(const std::string& host) { return host.empty() ? "an address not known" : host; }

}  // namespace

SystemEvents::SystemEvents(std::string program, Sink sink) : program_(std::move(program)), sink_(std::move(sink)) {}

void SystemEvents::correctionDone(const std::string& code, const std::string& host) {
    report(Platform::EventLevel::information, kCorrectionDone, {code, hostText(host)});
}

void SystemEvents::commandFailed(const std::string& command, bool correction, const std::string& host,
                                 const ErrorFacts& e) {
    switch (e.row().event) {
        case FailureEvent::libraryNotLoaded:
            report(Platform::EventLevel::error, kLibraryNotLoaded, {e.text});
            break;
        case FailureEvent::ppekkUnreachable:
            report(Platform::EventLevel::warning, kPpekkUnreachable, {command, hostText(host), e.text});
            break;
        case FailureEvent::correctionFailed:
            // This kind of failure in a command that was no correction leaves no event; the two
            // cases above report whatever the command was.
            if (!correction) break;
            report(Platform::EventLevel::error, kCorrectionFailed,
                   {e.className(), hostText(host), codeText(e.responseCode), codeText(e.ppekCode), e.text});
            break;
        case FailureEvent::none:
            break;
    }
}

void SystemEvents::report(Platform::EventLevel level, std::uint32_t id, std::vector<std::string> inserts) {
    try {
        // Shifts the caller's inserts by one: correctionDone's code becomes %2 and its host %3.
        inserts.insert(inserts.begin(), program_);
        const SystemEvent event{level, id, std::move(inserts)};
        if (sink_) {
            sink_(event);
        } else {
            Platform::reportSystemEvent(kWindowsSource, kPosixIdent, event.level, event.id, event.inserts,
                                        text(event));
        }
    } catch (...) {
        // Out of memory: the event is lost, the work goes on.
    }
}

std::string SystemEvents::text(const SystemEvent& event) {
    std::string out;
    for (const Message& m : kMessages) {
        // A match does not end the search: rows that share the id are joined with a blank, in
        // table order.
        if (m.id != event.id) continue;
        if (!out.empty()) out += ' ';
        // %1 to %9 are the inserts, as FormatMessage reads them.
        for (const char* p = m.text; *p; ++p) {
            if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
                const auto index = static_cast<std::size_t>(p[1] - '1');
                // %3 is index 2; a number past the last insert adds nothing to the text.
                if (index < event.inserts.size()) out += event.inserts[index];
                ++p;
            } else {
                out += *p;
            }
        }
    }
    return out;
}

}  // namespace Zorv
