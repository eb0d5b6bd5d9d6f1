#include "cli/Status.h"

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutcome.h"
#include "commands/PpekkCommands.h"
#include "errors/Errors.h"
#include "errors/ExitCodes.h"

namespace Zorv {

namespace {

using Json = nlohmann::ordered_json;

// `text` on one line: its line breaks as " | ", other control characters
// as "?".
std::string oneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += " | ";
        } else {
            line += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
        }
    }
    return line;
}

std::string stateText(std::int32_t state) { return " (state " + std::to_string(state) + ")"; }

// "PPEKK error 7: nedá sa pripojiť k CHDÚ"
std::string errorText(std::int32_t code) { return "PPEKK error " + std::to_string(code) + ": " + ppekCodeTextUtf8(code); }

// The fields of what was read. ppekkCodeText names any code but 0, so a
// refusal that left nothing pending (46) is named too.
void tellFields(const PpekkStatus& status, CommandOutcome& outcome) {
    const bool named = status.ppekCode && *status.ppekCode != 0;
    outcome.fields["record"] = status.record ? Json(*status.record) : Json(nullptr);
    outcome.fields["ppekkCode"] = status.ppekCode ? Json(*status.ppekCode) : Json(nullptr);
    outcome.fields["ppekkCodeText"] = named ? Json(ppekCodeTextUtf8(*status.ppekCode)) : Json(nullptr);
    outcome.fields["state"] = status.state ? Json(*status.state) : Json(nullptr);
    outcome.fields["pending"] = status.pending ? Json(*status.pending) : Json(nullptr);
}

// The exit code and the line of what was read.
void tellRead(const PpekkStatus& status, CommandOutcome& outcome) {
    if (status.unreadable) {
        outcome.error = status.unreadable;
        outcome.exitCode = ExitCode::kPpekkNotAsked;
        outcome.output = status.unreadableItem + " is not a number: " + oneLine(outcome.error->text) +
                         (status.state ? stateText(*status.state) : std::string());
    } else {
        outcome.exitCode = *status.pending ? ExitCode::kErrorPending : ExitCode::kNothingPending;
        outcome.output = pendingText(status) + stateText(*status.state);
    }
}

}  // namespace

std::string pendingText(const PpekkStatus& status) {
    const std::int32_t code = *status.ppekCode;
    if (*status.pending) return code != 0 ? errorText(code) : "a document awaits correction, no PPEKK error code";
    return code != 0 ? "no pending error; last refusal: " + errorText(code) : "no pending error";
}

Json statusFields(const CliRequest&) {
    return Json{{"record", nullptr}, {"ppekkCode", nullptr}, {"ppekkCodeText", nullptr}, {"state", nullptr},
                {"pending", nullptr}};
}

void runStatus(CliRun& run) {
    PpekkStatus status;
    try {
        run.ppekk.connect(run.request.host);
        run.ppekk.readStatus(status);
    } catch (...) {
        tellFields(status, run.outcome);
        throw;
    }
    tellFields(status, run.outcome);
    tellRead(status, run.outcome);
}

void tellStatusFailure(const ErrorFacts& error, CommandOutcome& outcome) {
    outcome.error = error;
    outcome.exitCode = error.row().statusExitCode;
    outcome.output = error.row().statusLead + oneLine(error.text);
}

}  // namespace Zorv
