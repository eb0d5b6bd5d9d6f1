/*
 * A constant table gives each korekta command its name and the functions that declare its
 * arguments, lay out its --json fields, run it and tell its failure; findCliCommand finds a row by
 * name. The handlers defined here share one pattern: connect to the PPEKK with the request's host,
 * do the work through run.ppekk, then put the result in run.outcome. Argument checks hang on the
 * CLI11 options, so they run during parsing, before a handler starts. The handlers catch nothing,
 * so a throw leaves the outcome as filled so far.
 */
#include "cli/CliCommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>

#include "cli/Cli.h"
#include "cli/CommandOutcome.h"
#include "cli/Status.h"
#include "commands/PpekkCommands.h"
#include "platform/Env.h"
#include "platform/TextCodec.h"
#include "util/LocalDate.h"

namespace Zorv {

namespace {

using Json = nlohmann::ordered_json;

// The arguments' names, as CLI11 and the handlers know them.
constexpr const char* kName = "NAME";
// Without leading dashes CLI11 takes a name for a positional; with them, as in kNow, for an option
// or flag.
constexpr const char* kCode = "CODE";
constexpr const char* kNow = "--now";

// A CODE goes to the PPEKK as Windows-1250 text: a character without a
// byte there is refused rather than sent as "?".
std::string checkPpekkText(const std::string& text) {
    // Only the first offending character is reported. To CLI11 an empty result means the value
    // passes, and any other text is the refusal.
    const auto bad = Platform::firstUnencodable(text);
    if (!bad) return {};
    return Platform::codePointText(bad->codePoint) + " (character " + std::to_string(bad->position) +
           ") has no Windows-1250 form, and the PPEKK takes Windows-1250 text only";
}

// PPEKK variables are named with letters and digits, such as F11 or B51.
std::string checkVariableName(const std::string& name) {
    // The ranges are plain ASCII, so no locale can let other letters in: "F11" passes, "F-11" does
    // not. all_of is true for an empty name, hence the separate test.
    const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return ok ? std::string() : std::string("a variable name is letters and digits, such as F11");
}

// A text argument: CLI11 names its type TEXT, as for a bound string.
CLI::Option* textArgument(CLI::App& command, const char* name, const char* help) {
    return command.add_option(name)->description(help)->type_name("TEXT");
}

Json noFields(const CliRequest&) { return Json::object(); }

// ---- connect

void connect(CliRun& run) {
    run.ppekk.connect(run.request.host);
    run.outcome.output = "Opened";
    // Connecting is this command's whole work, so it disconnects itself; the handlers below make
    // no such call.
    run.ppekk.disconnect();
}

// ---- get-error

Json getErrorFields(const CliRequest&) { return Json{{"record", nullptr}}; }

void getError(CliRun& run) {
    run.ppekk.connect(run.request.host);
    run.outcome.output = run.ppekk.readErrorRecord();
    // Fills the key that getErrorFields declares as null. Another spelling here would add a second
    // field and leave the first one null.
    run.outcome.fields["record"] = run.outcome.output;
}

// ---- get-var NAME

void getVarArguments(CLI::App& command) {
    textArgument(command, kName, "the variable's name")->required()->check(checkVariableName);
}

// The name is known from the request, so even a failed read tells which variable was asked for.
Json getVarFields(const CliRequest& request) {
    return Json{{"variable", request.argument(kName)}, {"text", nullptr}};
}

void getVar(CliRun& run) {
    run.ppekk.connect(run.request.host);
    run.outcome.output = run.ppekk.readVariable(run.request.argument(kName));
    run.outcome.fields["text"] = run.outcome.output;
}

// ---- fix-error (CODE | --now)

void fixErrorArguments(CLI::App& command) {
    CLI::Option* code = textArgument(command, kCode, "the error record or a date DDMMYYYYhhmmss")
                            ->check(CLI::Validator(checkPpekkText, ""));
    CLI::Option* now = command.add_flag(kNow)->description("use the current local date and time as CODE");
    code->excludes(now);
    // excludes refuses CODE and --now together, but neither can be marked required alone, so this
    // callback, run once the subcommand is parsed, refuses the case where both are absent. The
    // option pointers are captured by value because these locals are gone by then.
    command.callback([code, now] {
        if (now->count() == 0 && code->count() == 0) throw CLI::RequiredError("CODE or --now");
    });
}

void fixError(CliRun& run) {
    // Kept before connecting, so the text is there for the system's log even when the connection
    // fails. The clock is read once, so the text logged and the text sent are the same.
    run.correctedWith = run.request.given(kNow) ? localDateText(run.env.now()) : run.request.argument(kCode);
    run.ppekk.connect(run.request.host);
    // Must stay between connect and correct: any earlier, a timeout while connecting would count
    // as a correction asked; any later, a hang in correct would count as none.
    run.correctionAsked();
    run.ppekk.correct(run.correctedWith);
    run.outcome.output = "Corrected";
}

// clang-format off
constexpr std::array<CliCommand, 5> kCommands = {{
    {"connect", "Open a connection, print Opened, close it", "",
     nullptr, false, noFields, connect, tellFailure},
    {"get-error", "Print the PPEKK's pending error record (B51)", "",
     nullptr, false, getErrorFields, getError, tellFailure},
    {"get-var", "Print a PPEKK variable's text, such as F11", "NAME",
     getVarArguments, false, getVarFields, getVar, tellFailure},
    {"fix-error", "Ask the PPEKK to correct the document", "(CODE | --now)",
     fixErrorArguments, true, noFields, fixError, tellFailure},
    {"status", "Print whether an error is pending (B51 item 1) and the state (F11 item 5)", "",
     nullptr, false, statusFields, runStatus, tellStatusFailure},
}};
// clang-format on

}  // namespace

// The table has static storage, so this span and the row pointers from findCliCommand stay valid
// for the whole run.
std::span<const CliCommand> cliCommands() { return kCommands; }

const CliCommand* findCliCommand(std::string_view name) {
    for (const CliCommand& command : kCommands) {
        // The string_view makes this a comparison of text, not of pointers; the whole name must
        // match, case included.
        if (name == command.name) return &command;
    }
    return nullptr;
}

void tellFailure(const ErrorFacts& error, CommandOutcome& outcome) {
    outcome.error = error;
    outcome.exitCode = error.row().exitCode;
}

}  // namespace Zorv
