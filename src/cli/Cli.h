#pragma once
// The korekta command line: a front end for technicians and scripts on the
// same wrapper, executor and zorvcfg.ini as the window.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Zorv {

class Journal;
class Wrapper;

struct CliIo {
    std::ostream& out;
    std::ostream& err;
    // The wrapper is requested only once a command needs it.
    std::function<Wrapper*()> wrapper;
    std::function<std::chrono::system_clock::time_point()> now;
    // Monotonic nanoseconds for --trace's time stamps.
    std::function<std::int64_t()> monotonicNs;
    // The support journal, requested (before the wrapper) only when a
    // command runs without --no-journal; it may give null, and may be left
    // empty.
    std::function<Journal*()> journal;
};

// Runs one command. Returns 0 on success, 1 when the command failed (the
// error's text went to `err` in UTF-8) and 2 on a usage error.
int runCli(const std::vector<std::string>& args, CliIo& io);

}  // namespace Zorv
