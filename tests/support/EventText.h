#pragma once
// An execution event's text (from --trace or the journal) made comparable
// between runs.

#include <regex>
#include <string>

namespace Zorv::Testing {

// A library call's or a probe's duration at the end of an event's text:
// the milliseconds, and whether it counts from the start (a probe).
inline const std::regex& eventDuration() {
    static const std::regex took(R"( \((\d+\.\d) ms( after the start)?\)$)");
    return took;
}

// `text` without its duration, and `host` (when given) written as HOST.
inline std::string comparableEvent(const std::string& text, const std::string& host) {
    std::string out = std::regex_replace(text, eventDuration(), "");
    if (host.empty()) return out;
    for (std::size_t at = out.find(host); at != std::string::npos; at = out.find(host, at)) {
        out.replace(at, host.size(), "HOST");
    }
    return out;
}

}  // namespace Zorv::Testing
