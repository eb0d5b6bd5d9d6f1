#pragma once
// korekta status: whether the PPEKK holds an unfinished document and why,
// asked over one connection (item 1 of B51, the PPEKK's error code, and
// item 5 of F11, its state), for a person as one line and for a script as
// an exit code (errors/ExitCodes.h):
//   no pending error        "no pending error (state 0)"
//   an error is pending     "PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)"
//   an item not a number    "B51 item 1 is not a number: ... (state 1)"
//   a failure               its kind's lead and its text on one line:
//                           "could not ask the PPEKK: ..."
// The rows of korekta's command table (cli/CliCommands.h) for status.

#include <nlohmann/json.hpp>

#include "errors/ErrorFacts.h"

namespace Zorv {

struct CliRequest;
struct CliRun;
struct CommandOutcome;

// Its --json fields, each null until known.
nlohmann::ordered_json statusFields(const CliRequest& request);
// Reads B51 and F11 (PpekkCommands::readStatus) and tells what was read;
// what was read before a failure stays in the fields.
void runStatus(CliRun& run);
// A failure: its kind's status exit code, and the line.
void tellStatusFailure(const ErrorFacts& error, CommandOutcome& outcome);

}  // namespace Zorv
