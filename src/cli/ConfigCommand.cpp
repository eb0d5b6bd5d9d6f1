/*
 * Shows the settings of zorvcfg.ini or sets some of them, without asking a PPEKK. configArguments
 * declares the words and refuses bad assignments while parsing, configFields lays out the --json
 * fields as null, and runConfig then calls show or set to fill them. Whether ACTION was given is
 * the one test for setting; the fields, the run and the journaling share it through setsKeys and
 * so agree. Failures found here during the run go into the outcome through tellFailure instead of
 * being thrown.
 */
#include "cli/ConfigCommand.h"

#include <CLI/CLI.hpp>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutcome.h"
#include "commands/Settings.h"

namespace Zorv {

namespace {

using Json = nlohmann::ordered_json;

// The arguments' names, as CLI11 and the handler know them.
constexpr const char* kAction = "ACTION";
constexpr const char* kSetting = "SETTING";
constexpr const char* kSet = "set";

// Presence is enough, because the check in configArguments lets no word but set through.
bool setsKeys(const CliRequest& request) { return request.given(kAction); }

// No newline follows the last line. An empty list gives an empty text, which jsonText shows as
// null.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

Json orNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

void show(LocalRun& run) {
    // The printed lines and the JSON fields come from this one reading, so both describe the same
    // settings.
    const SettingsReading reading(run.folder);
    run.outcome.output = joined(reading.lines());
    run.outcome.fields["file"] = reading.file();
    run.outcome.fields["fileExists"] = reading.fileExists();
    run.outcome.fields["keys"] = settingsJson(reading);
}

void set(LocalRun& run) {
    // A missing function and one that returns null end in the same failure, before setSettings is
    // reached.
    Config* config = run.configuration ? run.configuration() : nullptr;
    if (!config) {
        tellFailure(ErrorFacts{ErrorKind::configNotSaved, std::nullopt, std::nullopt,
                               "config set: this program has no configuration to set; nothing was changed"},
                    run.outcome);
        return;
    }
    const SettingsChange change = setSettings(*config, run.request.argumentValues(kSetting));
    // Stored before the switch, so a refused or unwritten change still names its file, while
    // "changed" stays null.
    run.outcome.fields["file"] = change.file;
    // Only the set case goes on to the report below. The two failures differ in kind, and the
    // kind's row decides the exit code: refused is a usage error, notWritten shares its kind with
    // a missing configuration.
    switch (change.outcome) {
        case SettingsChange::Outcome::refused:
            tellFailure(ErrorFacts{ErrorKind::usage, std::nullopt, std::nullopt, "config set: " + change.text},
                        run.outcome);
            return;
        case SettingsChange::Outcome::notWritten:
            tellFailure(ErrorFacts{ErrorKind::configNotSaved, std::nullopt, std::nullopt, "config set: " + change.text},
                        run.outcome);
            return;
        case SettingsChange::Outcome::set:
            break;
    }
    Json changed = Json::array();
    for (const SettingsChange::Changed& c : change.changed) {
        // An absent was becomes null, so a script can tell it from an empty string.
        changed.push_back(Json{{"section", c.section},
                               {"key", c.key},
                               {"value", c.value},
                               {"was", c.was ? Json(*c.was) : Json(nullptr)}});
    }
    run.outcome.fields["changed"] = changed;
    run.outcome.output = joined(change.lines());
}

}  // namespace

Json settingsJson(const SettingsReading& reading) {
    Json keys = Json::array();
    for (const SettingView& k : reading.keys()) {
        // The value is optional, so an empty one stays "" and an absent one becomes null. refused
        // is a plain string, where empty stands for null.
        keys.push_back(Json{{"section", k.section},
                            {"key", k.key},
                            {"value", k.value ? Json(*k.value) : Json(nullptr)},
                            {"source", k.fromFile ? "file" : "default"},
                            {"refused", orNull(k.refused)},
                            {"secret", k.secret},
                            {"set", k.isSet},
                            {"known", k.known}});
    }
    return keys;
}

void configArguments(CLI::App& command) {
    CLI::Option* action = command.add_option(kAction)
                              ->description("set: set the KEY=VALUE that follow in zorvcfg.ini")
                              ->type_name("set")
                              ->check(CLI::Validator(
                                  [](const std::string& word) {
                                      // The first word always lands in ACTION, so "korekta config
                                      // devNum=2" is refused here for lacking set.
                                      return word == kSet ? std::string()
                                                          : "the only action is set: korekta config set KEY=VALUE...";
                                  },
                                  ""));
    // Takes all the remaining words and keeps them apart: "set devNum=1 rowNum=2" gives two
    // results, not one joined or only the last.
    CLI::Option* settings =
        command.add_option(kSetting)
            ->description("host, localhost, startupDelay, devNum, rowNum, connTimeout or readTimeout, and its value")
            ->type_name("KEY=VALUE")
            ->expected(-1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    settings->needs(action);
    command.callback([action, settings] {
        // needs works one way only, from KEY=VALUE to ACTION; this covers the reverse, set with
        // nothing after it.
        if (action->count() > 0 && settings->count() == 0) throw CLI::RequiredError("KEY=VALUE after set");
        // A value its key refuses is refused here, before anything is read
        // or written.
        if (const std::string problem = assignmentsProblem(settings->results()); !problem.empty()) {
            throw CLI::ValidationError("config set", problem);
        }
    });
}

// The action decides which keys exist: "changed" for set, "fileExists" and "keys" for show. The
// handlers fill the nulls under the same names, so a renamed key must change in both places.
Json configFields(const CliRequest& request) {
    if (setsKeys(request)) return Json{{"action", kSet}, {"file", nullptr}, {"changed", nullptr}};
    return Json{{"action", "show"}, {"file", nullptr}, {"fileExists", nullptr}, {"keys", nullptr}};
}

void runConfig(LocalRun& run) {
    // Tested before the choice between show and set, so with --host nothing is read or written.
    if (!run.request.host.empty()) {
        tellFailure(ErrorFacts{ErrorKind::usage, std::nullopt, std::nullopt,
                               "config reads and sets zorvcfg.ini and asks no PPEKK: --host is not taken "
                               "(config set host=HOST:PORT sets the configured host)"},
                    run.outcome);
        return;
    }
    if (setsKeys(run.request)) {
        set(run);
    } else {
        show(run);
    }
}

// Answers from the request alone, so a set that runConfig then refuses still counts as one to
// journal.
bool configJournaled(const CliRequest& request) { return setsKeys(request); }

}  // namespace Zorv
