#pragma once
// korekta diagnose: the row of korekta's command table (cli/CliCommands.h)
// for support's one report of a desk (commands/SupportReport.h), as text
// or, with --json, one object. It needs neither the interface library nor
// a PPEKK, and changes nothing: no journal line, no configuration rewrite.
// --journal-lines N (default 20) bounds each journal's lines; --connect
// also runs status --no-recovery, under the run's --timeout, whose outcome
// ends the report (a time-out keeps what was gathered).

#include <nlohmann/json.hpp>

#include "errors/ErrorFacts.h"

namespace CLI {
class App;
}

namespace Zorv {

struct CliRequest;
struct CommandOutcome;
struct LocalRun;

void diagnoseArguments(CLI::App& command);
nlohmann::ordered_json diagnoseFields(const CliRequest& request);
void runDiagnose(LocalRun& run);
bool diagnoseJournaled(const CliRequest& request);
// A failure (a time-out while it asks the PPEKK): the report so far, the
// failure as status tells it, and its kind's exit code.
void tellDiagnoseFailure(const ErrorFacts& error, CommandOutcome& outcome);

}  // namespace Zorv
