#pragma once
// What one korekta command came to, told once and shown two ways: as the
// plain line (or error text) a person reads, or, with --json, as one JSON
// object for a script. The JSON's field names are documented in README.md
// and the technician's README.txt and must stay as they are:
//   success, command, host, exitCode, output, the command's own fields
//   (record; variable, text; ppekkCode, ppekkCodeText, state, pending) and
//   error: {class, responseCode, ppekkCode, ppekkCodeText, text}.
// Every text here is UTF-8.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "errors/ErrorFacts.h"

namespace Zorv {

struct CommandOutcome {
    // "status", "get-error", ...; empty when no command was understood.
    std::string command;
    // The PPEKK address asked (HOST:PORT); none when none was.
    std::optional<std::string> host;
    int exitCode = 0;
    // What korekta prints on standard output without --json; empty: nothing.
    std::string output;
    std::optional<ErrorFacts> error;
    // The command's own fields, in order.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

// The outcome as one JSON object on one line, valid UTF-8 whatever bytes
// the texts held (a stray byte becomes U+FFFD).
std::string jsonText(const CommandOutcome& outcome);

}  // namespace Zorv
