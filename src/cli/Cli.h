#pragma once
// The korekta command line: a front end for technicians and scripts on the
// same wrapper, executor and zorvcfg.ini as the window. A command line is
// first understood (parseCli), which touches nothing, then run (runCli).

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Zorv {

class Env;
class Journal;
class SystemEvents;
class Watchdog;
class Wrapper;

// Exit codes every command shares; status adds its own (cli/Status.h).
namespace CliExit {
constexpr int kDone = 0;
// The PPEKK or the library reported an error.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// The PPEKK could not be asked in time: --timeout passed (every command).
constexpr int kTimedOut = 3;
// An elevated run refused to load or run a file that others can change
// (every command, status too).
constexpr int kUntrustedFile = 5;
// A value of zorvcfg.ini was refused (its host), so nothing was asked.
constexpr int kConfigRefused = 6;
}  // namespace CliExit

// One command line as understood, before anything is done.
struct CliRequest {
    enum class What { command, help, version, usageError };
    What what = What::usageError;
    // The help or version text, or what is wrong with the command line.
    std::string text;
    // "connect", "get-error", "get-var", "fix-error" or "status"; empty
    // when none was understood.
    std::string command;
    // --host HOST:PORT; empty when not given.
    std::string host;
    // get-var NAME.
    std::string variable;
    // fix-error CODE (UTF-8), unless --now.
    std::string code;
    bool now = false;
    bool trace = false;
    bool noJournal = false;
    bool json = false;
    bool noRecovery = false;
    // --timeout SECONDS; 0: none.
    unsigned timeoutSeconds = 0;
};

// Understands `args` (the program's arguments after its name, UTF-8).
// Options may stand before or after the command; an option that takes a
// value never takes another option as it.
CliRequest parseCli(const std::vector<std::string>& args);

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
    // What ends the process when --timeout passes; it must outlive
    // everything the run leaves to end after it (the wrapper's closeFM).
    // Null: --timeout is not honoured (tests of the commands alone).
    Watchdog* watchdog = nullptr;
    // Where corrections and a PPEKK or library out of reach are told for
    // monitoring (the system's log); none when null.
    SystemEvents* events = nullptr;
};

// Runs what `request` asks. Returns the exit code: CliExit's (among them 5
// when an elevated run refused a file that others can change), or
// status's. Text goes to `out` and `err` in UTF-8; with --json, exactly one
// JSON object goes to `out`, whatever the outcome.
int runCli(const CliRequest& request, CliIo& io);

// parseCli, then runCli.
int runCli(const std::vector<std::string>& args, CliIo& io);

}  // namespace Zorv
