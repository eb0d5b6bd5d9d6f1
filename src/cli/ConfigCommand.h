#pragma once
// korekta config: the rows of korekta's command table (cli/CliCommands.h)
// for showing zorvcfg.ini as the programs read it, and for setting keys:
//   korekta config                          one line a key (commands/Settings.h)
//   korekta config set KEY=VALUE...         host, localhost, startupDelay,
//                                           devNum, rowNum, connTimeout,
//                                           readTimeout
// A value its key's check refuses is a usage error, told before anything
// is read or written. Showing writes nothing (no journal line either);
// setting is journaled and written through the configuration's writer, and
// the configuration that the run saves at exit holds the values set.

#include <nlohmann/json.hpp>

#include "errors/ErrorFacts.h"

namespace CLI {
class App;
}

namespace Zorv {

class SettingsReading;
struct CliRequest;
struct CommandOutcome;
struct LocalRun;

void configArguments(CLI::App& command);
nlohmann::ordered_json configFields(const CliRequest& request);
void runConfig(LocalRun& run);
// Only config set is journaled.
bool configJournaled(const CliRequest& request);

// The keys of a reading as --json gives them (config, diagnose): section,
// key, value (null for a secret), source ("file" or "default"), refused
// (null, or what the file held and why), secret, set, known.
nlohmann::ordered_json settingsJson(const SettingsReading& reading);

}  // namespace Zorv
