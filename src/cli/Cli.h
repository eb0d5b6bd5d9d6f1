#pragma once
// The korekta command line: a front end for technicians and scripts on the
// same commands (commands/) and zorvcfg.ini as the window. A command line
// is first understood (parseCli), which touches nothing, then run
// (runCli). What korekta's commands are, their arguments and how each is
// run is the command table's (cli/CliCommands.h).

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Zorv {

class Env;
class Journal;
class SystemEvents;
class Watchdog;
class Wrapper;
struct CliCommand;

// One of a command's own arguments as understood: a positional's value
// ("F11"), a flag ("--now") or an option with its value.
struct CliArgument {
    enum class Form { positional, flag, option };
    Form form = Form::positional;
    // "NAME", "--now", ...
    std::string name;
    // As typed (the first, for one that takes several); empty for a flag.
    std::string value;
};

// One command line as understood, before anything is done.
struct CliRequest {
    enum class What { command, help, version, usageError };
    What what = What::usageError;
    // The help or version text, or what is wrong with the command line.
    std::string text;
    // The command's row; null when none was understood.
    const CliCommand* command = nullptr;
    // --host HOST:PORT; empty when not given.
    std::string host;
    bool trace = false;
    bool noJournal = false;
    bool json = false;
    bool noRecovery = false;
    // --timeout SECONDS; 0: none.
    unsigned timeoutSeconds = 0;
    // The command's own arguments that were given, in the order its row
    // declares them.
    std::vector<CliArgument> arguments;

    // The command's name ("get-var"); empty when none was understood.
    std::string commandName() const;
    // Argument `name`'s value (UTF-8); empty when it was not given.
    std::string argument(std::string_view name) const;
    bool given(std::string_view name) const;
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

// Runs what `request` asks. Returns the exit code (errors/ExitCodes.h).
// Text goes to `out` and `err` in UTF-8; with --json, exactly one JSON
// object goes to `out`, whatever the outcome.
int runCli(const CliRequest& request, CliIo& io);

// parseCli, then runCli.
int runCli(const std::vector<std::string>& args, CliIo& io);

}  // namespace Zorv
