#pragma once
// Reading korekta's --trace lines back in end-to-end tests.

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/EventText.h"

namespace E2E {

// stderr of a traced run, split into the trace's events (time stamp and
// durations taken off, HOST for the simulator's address) and
// the rest, which is the command's own error text.
struct Traced {
    std::vector<std::string> events;
    std::vector<long> stampsMs;
    std::vector<double> probeElapsedMs;
    std::string rest;
};

inline Traced splitTrace(const std::string& err, const std::string& host) {
    static const std::regex line(R"(\+(\d+) ms  (.*))");
    Traced t;
    std::istringstream in(err);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!t.rest.empty() || !std::regex_match(text, m, line)) {
            t.rest += text + "\n";
            continue;
        }
        t.stampsMs.push_back(std::stol(m[1]));
        const std::string event = m[2];
        std::smatch d;
        if (std::regex_search(event, d, Zorv::Testing::eventDuration()) && d[2].matched) {
            t.probeElapsedMs.push_back(std::stod(d[1]));
        }
        t.events.push_back(Zorv::Testing::comparableEvent(event, host));
    }
    return t;
}

}  // namespace E2E
