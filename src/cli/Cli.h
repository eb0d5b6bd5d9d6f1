#pragma once
// The korekta command line: a front end for technicians and scripts on the
// same wrapper, executor and zorvcfg.ini as the window.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Zorv {

class Env;
class Journal;
class Wrapper;

struct CliIo {
    std::ostream& out;
    std::ostream& err;
    // The wrapper is requested only once a command needs it.
    std::function<Wrapper*()> wrapper;
    // The clock of --now and of --trace's time stamps.
    Env& env;
    // The support journal, requested (before the wrapper) only when a
    // command runs without --no-journal; it may give null.
    std::function<Journal*()> journal;
};

// Runs one command. Returns 0 on success, 1 when the command failed (the
// error's text went to `err` in UTF-8), 2 on a usage error and 5 when an
// elevated run refused a file that others can change (status has 3 and 4
// besides).
int runCli(const std::vector<std::string>& args, CliIo& io);

}  // namespace Zorv
