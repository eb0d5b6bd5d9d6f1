/*
 * Asks the PPEKK for its error code and state and turns the answer into JSON fields, one output
 * line and an exit code. runStatus has PpekkCommands fill a PpekkStatus step by step, tellFields
 * copies whatever got into it, and tellRead chooses the line. When connecting or reading throws,
 * the fields are still told and the exception goes on, for the caller to finish with
 * tellStatusFailure as runDiagnose does.
 */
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
        // Unsigned, so that the bytes of a UTF-8 letter, 0x80 and up, do not turn negative and
        // count as control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // A CR LF pair is one break: "a\r\nb" gives "a | b", while "a\n\nb" gives two bars.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += " | ";
        } else {
            line += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
        }
    }
    return line;
}

std::string stateText(std::int32_t state) { return " (state " + std::to_string(state) + ")"; }

// False both for code 0 and for a code that was not read; tellFields tells the second as null
// instead.
bool isPending(const PpekkStatus& status) { return status.ppekCode && *status.ppekCode != 0; }

// The fields of what was read.
void tellFields(const PpekkStatus& status, CommandOutcome& outcome) {
    const bool pending = isPending(status);
    outcome.fields["record"] = status.record ? Json(*status.record) : Json(nullptr);
    outcome.fields["ppekkCode"] = status.ppekCode ? Json(*status.ppekCode) : Json(nullptr);
    outcome.fields["ppekkCodeText"] = pending ? Json(ppekCodeTextUtf8(*status.ppekCode)) : Json(nullptr);
    outcome.fields["state"] = status.state ? Json(*status.state) : Json(nullptr);
    outcome.fields["pending"] = status.ppekCode ? Json(pending) : Json(nullptr);
}

// The exit code and the line of what was read.
void tellRead(const PpekkStatus& status, CommandOutcome& outcome) {
    // Tested first, because an unreadable code leaves ppekCode empty and would otherwise pass for
    // nothing pending.
    if (status.unreadable) {
        outcome.error = status.unreadable;
        outcome.exitCode = ExitCode::kPpekkNotAsked;
        outcome.output = status.unreadableItem + " is not a number: " + oneLine(outcome.error->text) +
                         (status.state ? stateText(*status.state) : std::string());
    } else if (isPending(status)) {
        outcome.exitCode = ExitCode::kErrorPending;
        // The state can be dereferenced because readStatus reads the code only after the state was
        // read as a number.
        outcome.output = "PPEKK error " + std::to_string(*status.ppekCode) + ": " +
                         ppekCodeTextUtf8(*status.ppekCode) + stateText(*status.state);
    } else {
        outcome.exitCode = ExitCode::kNothingPending;
        outcome.output = "no pending error" + stateText(*status.state);
    }
}

}  // namespace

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
        // If B51 was read and F11 then throws, record is told and the other fields stay null.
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
