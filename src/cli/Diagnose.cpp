/*
 * Gathers a support report and tells it twice into one CommandOutcome: as text lines in output and
 * as JSON in fields. runDiagnose tells the report first and, with --connect alone, then runs
 * status into a second CommandOutcome, which tellConnection adds at the end. The connection field
 * is the state these steps share with tellDiagnoseFailure: diagnoseFields lays it down as null
 * when status is asked for, and it stays null until the status part is told.
 */
#include "cli/Diagnose.h"

#include <CLI/CLI.hpp>

#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutcome.h"
#include "cli/ConfigCommand.h"
#include "cli/Status.h"
#include "commands/SupportReport.h"

namespace Zorv {

namespace {

using Json = nlohmann::ordered_json;

// The arguments' names, as CLI11 and the handler know them.
constexpr const char* kConnect = "--connect";
constexpr const char* kJournalLines = "--journal-lines";
// The help text in diagnoseArguments spells this number out, so the two have to change together.
constexpr unsigned kDefaultJournalLines = 20;
// CLI::Range takes both ends, so 0 and 1000 are accepted and 1001 is a usage error.
constexpr unsigned kMostJournalLines = 1000;
// The field the PPEKK's answer goes into, with --connect.
constexpr const char* kConnection = "connection";

// A missing value becomes null, which keeps it apart from a real zero or false: a size of 0 gives
// 0, no size gives null.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Plain strings land here because the template cannot deduce T from them. An optional string goes
// to the template instead, where one that is present but empty stays "".
Json orNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

std::size_t journalLines(const CliRequest& request) {
    // std::stoul throws on text that is not a number, so this relies on the range check in
    // diagnoseArguments having run.
    return request.given(kJournalLines) ? std::stoul(request.argument(kJournalLines)) : kDefaultJournalLines;
}

Json fileJson(const FileFacts& f) {
    return Json{{"path", f.path},           {"exists", f.exists},        {"size", orNull(f.size)},
                {"fileVersion", orNull(f.fileVersion)}, {"sha256", orNull(f.sha256)},
                {"architecture", orNull(f.architecture)}, {"problem", orNull(f.problem)}};
}

// "/x/korekta-bloku.exe: 1234 bytes, 32-bit, file version 1.0.0.0, SHA-256 ab12…"
std::string fileLine(const FileFacts& f) {
    if (!f.exists) return f.path + ": missing";
    // Below this test size and sha256 are dereferenced unchecked, so facts that exist and name no
    // problem must carry both. Architecture and file version may still be absent.
    if (!f.problem.empty()) return f.path + ": " + f.problem;
    std::string line = f.path + ": " + std::to_string(*f.size) + " bytes";
    if (f.architecture) line += ", " + *f.architecture;
    line += ", file version " + f.fileVersion.value_or("none");
    return line + ", SHA-256 " + *f.sha256;
}

void tellReport(const SupportReport& r, CommandOutcome& outcome) {
    std::vector<std::string> lines{"Korekta Bloku support report"};
    lines.push_back("korekta " + r.version + " (" + r.programArchitecture + "): " + fileLine(r.commandLine));
    lines.push_back("window program: " + fileLine(r.window));
    lines.push_back("interface library: " + fileLine(r.library));
    lines.push_back(std::string("elevated-run rule (this run is ") + (r.system.elevated ? "" : "not ") +
                    "elevated; what a run as administrator, SYSTEM or root would do):");
    Json trust = Json::array();
    for (const TrustVerdict& v : r.trust) {
        // A missing file is told as missing even when it also has a refusal; the JSON entry below
        // keeps the two apart.
        lines.push_back("  " + v.what + ": " + v.path + ": " +
                        (!v.exists ? "missing" : v.refusal ? "refused: " + *v.refusal : "used"));
        trust.push_back(Json{{"what", v.what}, {"path", v.path}, {"exists", v.exists}, {"refusal", orNull(v.refusal)}});
    }
    lines.push_back("configuration:");
    // SettingsReading tells a secret only as set or not set, so its value does not reach the text
    // by this way.
    for (const std::string& line : r.settings->lines()) lines.push_back("  " + line);
    lines.push_back("journals:");
    Json journals = Json::array();
    for (const JournalFacts& j : r.journals) {
        // An empty path stands for a journal this system does not have. It still gets its JSON
        // entry, with path null, so both forms list the same journals.
        if (j.path.empty()) {
            lines.push_back("  " + j.where + ": none on this system");
        } else {
            lines.push_back("  " + j.where + ": " + j.path + ": " +
                            (j.size ? std::to_string(*j.size) + " bytes" : std::string("missing")) + "; older: " +
                            j.olderPath + ": " +
                            (j.olderSize ? std::to_string(*j.olderSize) + " bytes" : std::string("missing")));
        }
        for (const std::string& line : j.lastLines) lines.push_back("    " + line);
        journals.push_back(Json{{"where", j.where},
                                {"path", orNull(j.path)},
                                {"size", orNull(j.size)},
                                {"olderPath", orNull(j.olderPath)},
                                {"olderSize", orNull(j.olderSize)},
                                {"lastLines", j.lastLines}});
    }
    lines.push_back("event source: " + r.events.text);
    lines.push_back("system: " + r.system.system);
    lines.push_back("code pages: " + r.system.codePages);

    // The line break goes before each line but the first, so the output ends without one: "a" and
    // "b" give "a\nb". tellConnection counts on this and begins its own part with a break.
    for (const std::string& line : lines) outcome.output += (outcome.output.empty() ? "" : "\n") + line;
    // An ordered_json key keeps the place where it was first inserted, so filling the keys that
    // diagnoseFields laid down leaves their order as it was.
    outcome.fields["version"] = r.version;
    outcome.fields["programs"] = Json{{"korekta", fileJson(r.commandLine)}, {"window", fileJson(r.window)}};
    outcome.fields["programArchitecture"] = r.programArchitecture;
    outcome.fields["library"] = fileJson(r.library);
    outcome.fields["trust"] = trust;
    outcome.fields["configuration"] = Json{{"file", r.settings->file()},
                                           {"fileExists", r.settings->fileExists()},
                                           {"keys", settingsJson(*r.settings)}};
    outcome.fields["journals"] = journals;
    outcome.fields["eventSource"] = Json{{"registered", orNull(r.events.registered)},
                                        {"messageFile", orNull(r.events.messageFile)},
                                        {"text", r.events.text}};
    outcome.fields["system"] = Json{
        {"system", r.system.system}, {"codePages", r.system.codePages}, {"elevated", r.system.elevated}};
}

// The row that runs status, whose name the connection's part carries.
const char* statusName() {
    for (const CliCommand& row : cliCommands()) {
        // The row is found by its handler and not by its text, so a status command renamed in the
        // table is named correctly here too.
        if (row.run == runStatus) return row.name;
    }
    return "";
}

// What status said, at the report's end.
void tellConnection(CommandOutcome& status, CommandOutcome& outcome) {
    // Set first, because both the text line and the object built from status are made after it.
    status.command = statusName();
    // This ends the null state of the field, by which tellDiagnoseFailure knows that the status
    // part is still to be told.
    outcome.fields[kConnection] = jsonObject(status);
    outcome.output += "\nPPEKK (" + status.command + " --no-recovery): " + status.output;
}

}  // namespace

void diagnoseArguments(CLI::App& command) {
    command.add_flag(kConnect)->description("also ask the PPEKK: status --no-recovery, under --timeout");
    command.add_option(kJournalLines)
        ->description("the last N lines of each journal (default 20)")
        ->type_name("N")
        ->check(CLI::Range(0u, kMostJournalLines));
}

Json diagnoseFields(const CliRequest& request) {
    Json fields{{"version", nullptr},  {"programs", nullptr}, {"programArchitecture", nullptr},
                {"library", nullptr},  {"trust", nullptr},    {"configuration", nullptr},
                {"journals", nullptr}, {"eventSource", nullptr}, {"system", nullptr}};
    // The key is there only when status was asked for, so its absence also says that a failure has
    // no status part to tell.
    if (request.given(kConnect)) fields[kConnection] = nullptr;
    return fields;
}

void runDiagnose(LocalRun& run) {
    const bool connect = run.request.given(kConnect);
    // Checked before anything is gathered, so a misplaced --host ends as a usage failure without a
    // report.
    if (!run.request.host.empty() && !connect) {
        tellFailure(ErrorFacts{ErrorKind::usage, std::nullopt, std::nullopt,
                               "diagnose asks no PPEKK without --connect: --host is taken only with it"},
                    run.outcome);
        return;
    }
    tellReport(gatherSupportReport(run.folder, journalLines(run.request)), run.outcome);
    if (!connect) return;
    // A time-out from here on tells the report too.
    run.keep(run.outcome);
    // An outcome of its own keeps status from overwriting the report's output and fields.
    // tellConnection copies over only the object and the text, so the exit code of status is not
    // put into run.outcome here.
    CommandOutcome status;
    status.fields = statusFields(run.request);
    try {
        // A failure to ask is a finding of the report and not a failure of diagnose: it is told in
        // the status part and the run goes on. What runStatus had read before it threw is already
        // in status.fields and stays there.
        run.askPpekk(runStatus, false, status);
    } catch (const std::exception& e) {
        tellStatusFailure(describeError(e), status);
    }
    tellConnection(status, run.outcome);
}

bool diagnoseJournaled(const CliRequest&) { return false; }

void tellDiagnoseFailure(const ErrorFacts& error, CommandOutcome& outcome) {
    // contains has to come first: operator[] on a missing key would insert it as null, and a run
    // without --connect would then get a status part.
    if (outcome.fields.contains(kConnection) && outcome.fields[kConnection].is_null()) {
        // Built from fresh fields, since the outcome that runDiagnose was filling is local to it.
        // After a time-out the status fields are therefore null, even if one variable had been
        // read.
        CommandOutcome status;
        status.fields = statusFields(CliRequest{});
        tellStatusFailure(error, status);
        tellConnection(status, outcome);
    }
    tellFailure(error, outcome);
}

}  // namespace Zorv
