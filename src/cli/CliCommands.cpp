#include "cli/CliCommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <optional>

#include "cli/Cli.h"
#include "cli/CodeList.h"
#include "cli/CommandOutcome.h"
#include "cli/ConfigCommand.h"
#include "cli/Diagnose.h"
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
constexpr const char* kCode = "CODE";
constexpr const char* kNow = "--now";
constexpr const char* kOnlyCodes = "--only-codes";

// A CODE goes to the PPEKK as Windows-1250 text: a character without a
// byte there is refused rather than sent as "?".
std::string checkPpekkText(const std::string& text) {
    const auto bad = Platform::firstUnencodable(text);
    if (!bad) return {};
    return Platform::codePointText(bad->codePoint) + " (character " + std::to_string(bad->position) +
           ") has no Windows-1250 form, and the PPEKK takes Windows-1250 text only";
}

// PPEKK variables are named with letters and digits, such as F11 or B51.
std::string checkVariableName(const std::string& name) {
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
    run.ppekk.disconnect();
}

// ---- get-error

Json getErrorFields(const CliRequest&) { return Json{{"record", nullptr}}; }

void getError(CliRun& run) {
    run.ppekk.connect(run.request.host);
    run.outcome.output = run.ppekk.readErrorRecord();
    run.outcome.fields["record"] = run.outcome.output;
}

// ---- get-var NAME

void getVarArguments(CLI::App& command) {
    textArgument(command, kName, "the variable's name")->required()->check(checkVariableName);
}

Json getVarFields(const CliRequest& request) {
    return Json{{"variable", request.argument(kName)}, {"text", nullptr}};
}

void getVar(CliRun& run) {
    run.ppekk.connect(run.request.host);
    run.outcome.output = run.ppekk.readVariable(run.request.argument(kName));
    run.outcome.fields["text"] = run.outcome.output;
}

// ---- fix-error (CODE | --now) [--only-codes LIST]

// A LIST is codes and ranges (cli/CodeList.h); else why it is not one.
std::string checkCodeList(const std::string& text) {
    std::string problem;
    (void)CodeList::parse(text, problem);
    return problem;
}

void fixErrorArguments(CLI::App& command) {
    CLI::Option* code = textArgument(command, kCode, "the error record or a date DDMMYYYYhhmmss")
                            ->check(CLI::Validator(checkPpekkText, ""));
    CLI::Option* now = command.add_flag(kNow)->description("use the current local date and time as CODE");
    command.add_option(kOnlyCodes)
        ->description("correct only a document whose PPEKK error code is in LIST, such as 7,41-44; "
                      "else send nothing (exit code 1)")
        ->type_name("LIST")
        ->check(CLI::Validator(checkCodeList, ""));
    code->excludes(now);
    command.callback([code, now] {
        if (now->count() == 0 && code->count() == 0) throw CLI::RequiredError("CODE or --now");
    });
}

// With --only-codes, the pending record (B51) read first must show a
// document whose code LIST takes; else nothing is sent, and the outcome
// says why.
bool codeChosen(CliRun& run) {
    if (!run.request.given(kOnlyCodes)) return true;
    const std::string listText = run.request.argument(kOnlyCodes);
    std::string problem;
    const std::optional<CodeList> list = CodeList::parse(listText, problem);  // as checked when understood
    PpekkStatus record;
    run.ppekk.readPending(record);
    std::string why;
    if (record.unreadable) {
        why = record.unreadableItem + " is not a number (" + record.unreadable->text + ")";
    } else if (!*record.pending) {
        why = "nothing awaits correction (" + pendingText(record) + ")";
    } else if (list && list->contains(*record.ppekCode)) {
        return true;
    } else {
        why = std::string(kOnlyCodes) + " " + listText + " does not take the pending code " +
              std::to_string(*record.ppekCode) + " (" + pendingText(record) + ")";
    }
    tellFailure(ErrorFacts{ErrorKind::codeNotChosen, std::nullopt, record.ppekCode, "nothing was sent: " + why},
                run.outcome);
    return false;
}

void fixError(CliRun& run) {
    run.correctedWith = run.request.given(kNow) ? localDateText(run.env.now()) : run.request.argument(kCode);
    run.ppekk.connect(run.request.host);
    if (!codeChosen(run)) return;
    run.correctionAsked();
    run.ppekk.correct(run.correctedWith);
    run.outcome.output = "Corrected";
}

// clang-format off
constexpr std::array<CliCommand, 7> kCommands = {{
    {"connect", "Open a connection, print Opened, close it", "",
     nullptr, false, noFields, connect, nullptr, nullptr, tellFailure},
    {"get-error", "Print the PPEKK's pending error record (B51)", "",
     nullptr, false, getErrorFields, getError, nullptr, nullptr, tellFailure},
    {"get-var", "Print a PPEKK variable's text, such as F11", "NAME",
     getVarArguments, false, getVarFields, getVar, nullptr, nullptr, tellFailure},
    {"fix-error", "Ask the PPEKK to correct the document", "(CODE | --now) [--only-codes LIST]",
     fixErrorArguments, true, noFields, fixError, nullptr, nullptr, tellFailure},
    {"status", "Print whether a document awaits correction (B51) and the state (F11 item 5)", "",
     nullptr, false, statusFields, runStatus, nullptr, nullptr, tellStatusFailure},
    {"config", "Show zorvcfg.ini as the programs read it, or set keys in it", "[set KEY=VALUE...]",
     configArguments, false, configFields, nullptr, runConfig, configJournaled, tellFailure},
    {"diagnose", "Print one report for support: versions, hashes, rights, configuration, journals, system",
     "[--connect] [--journal-lines N]",
     diagnoseArguments, false, diagnoseFields, nullptr, runDiagnose, diagnoseJournaled, tellDiagnoseFailure},
}};
// clang-format on

}  // namespace

std::span<const CliCommand> cliCommands() { return kCommands; }

const CliCommand* findCliCommand(std::string_view name) {
    for (const CliCommand& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

void tellFailure(const ErrorFacts& error, CommandOutcome& outcome) {
    outcome.error = error;
    outcome.exitCode = error.row().exitCode;
}

}  // namespace Zorv
