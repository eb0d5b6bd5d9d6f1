#include "cli/Status.h"

#include "cli/Cli.h"
#include "fm/LibraryError.h"
#include "fm/PpekkVariables.h"
#include "platform/Trust.h"
#include "platform/TextCodec.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

namespace {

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

}  // namespace

void askStatus(Wrapper& wrapper, PpekkStatus& status) {
    GetVarWrapper variables = wrapper.getVarWrapper();
    const VariableText record = variables.read(Fm::kErrorCode.variable);
    status.record = record.text;
    const VariableText state = variables.read(Fm::kState.variable);
    // Each item read from the one text read above, into `field`.
    const auto readItem = [&](const VariableText& variable, Fm::VariableItem item, auto& field) {
        try {
            field = variable.item<std::int32_t>(item.position);
            return true;
        } catch (const Error& e) {
            status.unreadableItem = Fm::itemText(item);
            status.unreadable = describeError(e);
            return false;
        }
    };
    if (readItem(state, Fm::kState, status.state)) readItem(record, Fm::kErrorCode, status.ppekCode);
}

void tellStatus(const PpekkStatus& status, const std::exception* stopped, CommandOutcome& outcome) {
    using Json = nlohmann::ordered_json;
    const bool pending = status.ppekCode && *status.ppekCode != 0;
    if (stopped) {
        const bool library = dynamic_cast<const LibraryError*>(stopped) != nullptr;
        const bool untrusted = dynamic_cast<const UntrustedFileError*>(stopped) != nullptr;
        outcome.error = describeError(*stopped);
        outcome.exitCode = untrusted ? CliExit::kUntrustedFile
                           : library ? StatusExit::kLibraryNotLoaded
                                     : StatusExit::kPpekkNotAsked;
        const char* prefix = untrusted ? ""
                             : library ? "could not load the interface library: "
                                       : "could not ask the PPEKK: ";
        outcome.output = prefix + oneLine(outcome.error->text);
    } else if (status.unreadable) {
        outcome.error = status.unreadable;
        outcome.exitCode = StatusExit::kPpekkNotAsked;
        outcome.output = status.unreadableItem + " is not a number: " + oneLine(outcome.error->text) +
                         (status.state ? stateText(*status.state) : std::string());
    } else if (pending) {
        outcome.exitCode = StatusExit::kErrorPending;
        outcome.output = "PPEKK error " + std::to_string(*status.ppekCode) + ": " +
                         ppekCodeTextUtf8(*status.ppekCode) + stateText(*status.state);
    } else {
        outcome.exitCode = StatusExit::kNothingPending;
        outcome.output = "no pending error" + stateText(*status.state);
    }
    outcome.fields["record"] = status.record ? Json(Platform::cp1250ToUtf8(*status.record)) : Json(nullptr);
    outcome.fields["ppekkCode"] = status.ppekCode ? Json(*status.ppekCode) : Json(nullptr);
    outcome.fields["ppekkCodeText"] = pending ? Json(ppekCodeTextUtf8(*status.ppekCode)) : Json(nullptr);
    outcome.fields["state"] = status.state ? Json(*status.state) : Json(nullptr);
    outcome.fields["pending"] = status.ppekCode ? Json(pending) : Json(nullptr);
}

}  // namespace Zorv
