#pragma once
// korekta's commands, one row each, in the way of ninja's tool table:
// parsing, dispatch, the usage line, the help, the journal's command name
// and --json's "command" all read the row. A new command is a new row (and
// its handler); nothing else names it.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "errors/ErrorFacts.h"

namespace CLI {
class App;
}

namespace Zorv {

class Config;
class Env;
class PpekkCommands;
struct CliCommand;
struct CliRequest;
struct CommandOutcome;

// What a command's handler works with.
struct CliRun {
    const CliRequest& request;
    PpekkCommands& ppekk;
    Env& env;
    // What the command came to; the handler fills in its output and its
    // own fields.
    CommandOutcome& outcome;
    // What a correction sent (UTF-8), for the system's log.
    std::string correctedWith;
    // Told just before the PPEKK is asked to correct, so that --timeout can
    // say whether it had been.
    std::function<void()> correctionAsked;
};

// What a command that asks no PPEKK works with (config, diagnose): it
// runs without the interface library.
struct LocalRun {
    const CliRequest& request;
    Env& env;
    CommandOutcome& outcome;
    // The executable's folder (zorvcfg.ini, the journal, the library).
    const std::string& folder;
    // The configuration the program saves at exit (CliIo::configuration).
    const std::function<Config*()>& configuration;
    // Runs `run` on the PPEKK into `into`, as the command line asks
    // (--host, --trace), with recovery only when `recovery`; throws what
    // the commands throw. The outcome's host is then the one asked.
    std::function<void(void (*run)(CliRun&), bool recovery, CommandOutcome& into)> askPpekk;
    // What the run has come to so far: when --timeout passes later, its
    // outcome is told from there (the command's `failed` adds the time-out).
    std::function<void(const CommandOutcome& soFar)> keep;
};

struct CliCommand {
    // As typed, as the journal names it and as --json's "command".
    const char* name;
    // Its line in --help.
    const char* help;
    // Its arguments as the usage line shows them ("NAME"); empty: none.
    const char* usage;
    // Adds its own arguments to its subcommand; null: none. CLI11 checks
    // them; the run reads them from CliRequest::arguments by name. An
    // option of its own that takes a value belongs in Cli.cpp's
    // kValueOptions too, so that it never takes another option as its
    // value.
    void (*arguments)(CLI::App& command);
    // It asks the PPEKK to correct a document: the system's log hears of
    // it done or failed, and --timeout says whether it had been asked.
    bool corrects;
    // Its own --json fields, each null until known.
    nlohmann::ordered_json (*fields)(const CliRequest& request);
    // Runs it on the PPEKK, filling in the outcome; throws what the
    // commands throw. Null for a command that runs without the library.
    void (*run)(CliRun& run);
    // Runs it without the interface library (and without the PPEKK, unless
    // it asks through LocalRun::askPpekk); throws as run does. Null for one
    // that runs on the PPEKK.
    void (*runLocal)(LocalRun& run);
    // Whether this run goes into the journal (unless --no-journal); null:
    // it does. A command that changes nothing writes nothing, not even a
    // journal line (whose start reads zorvcfg.ini and rewrites it).
    bool (*journaled)(const CliRequest& request);
    // What a failure comes to: the exit code and, for status, its line.
    void (*failed)(const ErrorFacts& error, CommandOutcome& outcome);
};

// Every command, in the order the help and the usage line list them.
std::span<const CliCommand> cliCommands();
// The row of the command named `name`; null when there is none.
const CliCommand* findCliCommand(std::string_view name);

// What a failure comes to for every command but status: the error, and
// its kind's exit code.
void tellFailure(const ErrorFacts& error, CommandOutcome& outcome);

}  // namespace Zorv
