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

class Env;
class PpekkCommands;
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
    // commands throw.
    void (*run)(CliRun& run);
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
