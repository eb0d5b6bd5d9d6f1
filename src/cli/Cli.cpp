#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <ostream>

#include "Version.h"
#include "cli/CommandOutcome.h"
#include "cli/Status.h"
#include "cli/Trace.h"
#include "cli/Watchdog.h"
#include "config/Config.h"
#include "config/ConfigValueError.h"
#include "errors/Errors.h"
#include "fm/PpekkVariables.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "platform/Console.h"
#include "platform/TextCodec.h"
#include "util/HostAddress.h"
#include "util/LocalDate.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/ObserverFanOut.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

namespace {

constexpr const char* kVersion = "korekta " ZORV_VERSION;

constexpr unsigned kMaxTimeoutSeconds = 86400;

constexpr const char* kExitCodes =
    "Options may stand before or after the command.\n"
    "Exit codes: 0 done; 1 the PPEKK or the library reported an error (its text on stderr); 2 the\n"
    "command was not understood; 3 --timeout passed; 6 a value in zorvcfg.ini is refused (its\n"
    "host), so nothing was asked.\n"
    "status prints one line and exits with 0 when no error is pending, 1 when one is, 3 when the\n"
    "PPEKK could not be asked or its B51 or F11 could not be read, 4 when the interface library\n"
    "could not be loaded (2: not understood).\n"
    "With --no-recovery a command starts, reconnects and destroys nothing: it fails where it\n"
    "would have (status: 3).\n"
    "5 (any command): a run as administrator or root refused to load the interface library or run a\n"
    "start batch that others can change; the text names the file and the command that fixes it.\n"
    "--json prints one JSON object on stdout, with the same exit codes; the read-me lists its fields.";

constexpr const char* kUsage =
    "usage: korekta [--host HOST:PORT] [--trace] [--no-journal] [--json] [--no-recovery]"
    " [--timeout SECONDS] connect | get-error | get-var NAME | fix-error (CODE | --now) | status"
    " (options may also follow the command)";

constexpr std::array<const char*, 5> kCommands = {"connect", "get-error", "get-var", "fix-error", "status"};

// The options that take a value, and the value's name.
constexpr std::array<std::pair<const char*, const char*>, 2> kValueOptions = {
    {{"--host", "HOST:PORT"}, {"--timeout", "SECONDS"}}};

// What follows "--" is never an option.
bool isEndOfOptions(const std::string& arg) { return arg == "--"; }

// --json is honoured wherever it stands, also when the rest of the command
// line is not understood, so that a script always gets its one object.
bool wantsJson(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (isEndOfOptions(arg)) return false;
        if (arg == "--json") return true;
    }
    return false;
}

// The first word that names a command, for a usage error's JSON.
std::string namedCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (isEndOfOptions(arg)) break;
        if (std::find_if(kCommands.begin(), kCommands.end(), [&](const char* c) { return arg == c; }) !=
            kCommands.end()) {
            return arg;
        }
    }
    return {};
}

// An option that takes a value never takes another option as it (CLI11
// would: `--host --json status` made "--json" the host).
std::string optionWithoutValue(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size() && !isEndOfOptions(args[i]); ++i) {
        for (const auto& [option, value] : kValueOptions) {
            if (args[i] == option && (i + 1 == args.size() || args[i + 1].starts_with("-"))) {
                return std::string(option) + " needs a value: " + value;
            }
        }
    }
    return {};
}

std::string checkHostArgument(const std::string& text) { return hostAddressProblem(text); }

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

// Opens with --host when given (and stores it, as the window's Connect
// does), otherwise with the configured host.
void openWith(Wrapper& w, const std::string& host) {
    if (host.empty()) {
        w.open();
    } else {
        w.open(Platform::utf8ToCp1250(host));
    }
}

// --host is kept as the configured host; the configuration saves itself
// silently at exit, so a host it cannot keep is told here, once.
void reportUnsavedHost(CliIo& io, Wrapper* w, const std::string& host) {
    if (host.empty() || !w || !w->config || w->config->host != Platform::utf8ToCp1250(host)) return;
    if (w->config->save()) return;
    io.err << "korekta: the host was not saved: " << w->config->filePath()
           << " could not be written (a read-only file or folder?)\n";
}

// An argument as the journal shows it: in quotes when it is empty or holds
// a blank or a quote.
std::string shownArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The command as the journal tells it, rebuilt from what was understood,
// so that nothing but known options and values is written; --json changes
// how the outcome is shown, not what happened.
std::string journalCommandLine(const CliRequest& r) {
    std::string line = r.host.empty() ? std::string() : "--host " + r.host + " ";
    if (r.trace) line += "--trace ";
    line += r.command;
    if (r.command == "get-var") line += " " + shownArgument(r.variable);
    if (r.command == "fix-error") line += " " + (r.now ? std::string("--now") : shownArgument(r.code));
    if (r.noRecovery) line += " --no-recovery";
    if (r.timeoutSeconds) line += " --timeout " + std::to_string(r.timeoutSeconds);
    return line;
}

// The command's own JSON fields, each null until known.
nlohmann::ordered_json unknownFields(const CliRequest& r) {
    using Json = nlohmann::ordered_json;
    if (r.command == "get-error") return Json{{"record", nullptr}};
    if (r.command == "get-var") return Json{{"variable", r.variable}, {"text", nullptr}};
    if (r.command == "status") {
        return Json{{"record", nullptr},
                    {"ppekkCode", nullptr},
                    {"ppekkCodeText", nullptr},
                    {"state", nullptr},
                    {"pending", nullptr}};
    }
    return Json::object();
}

// What is told when --timeout passes. Made before the run, updated by the
// main thread as the run goes on, read by the watchdog's thread.
class TimeoutReport {
public:
    TimeoutReport(const CliRequest& request, Journal* journal, SystemEvents* events)
        : request_(request), journal_(journal), events_(events), commandLine_(journalCommandLine(request)) {
        if (!request.host.empty()) host_ = request.host;
    }
    void setHost(const std::string& host) {
        const std::lock_guard lock(mutex_);
        host_ = host;
    }
    void correctionAsked() {
        const std::lock_guard lock(mutex_);
        correctionAsked_ = true;
    }

    // On the watchdog's thread: tells the time-out, and gives the exit code.
    int tell() {
        const std::lock_guard lock(mutex_);
        std::string text = "timed out: korekta ended the run after --timeout " +
                           std::to_string(request_.timeoutSeconds) + " s";
        if (request_.command == "fix-error") {
            text += correctionAsked_ ? "; the correction had been asked and may have been made (korekta status tells)"
                                     : "; nothing was corrected";
        }
        CommandOutcome outcome;
        outcome.command = request_.command;
        outcome.host = host_;
        outcome.exitCode = CliExit::kTimedOut;
        outcome.fields = unknownFields(request_);
        outcome.error = ErrorFacts{"TimeoutError", std::nullopt, std::nullopt, text};
        const bool status = request_.command == "status";
        if (status) outcome.output = "could not ask the PPEKK: " + text;
        if (journal_) {
            journal_->note(commandLine_ + " -> error: " + text);
            journal_->note("exit");
        }
        if (events_) {
            events_->commandFailed(request_.command, request_.command == "fix-error", host_.value_or(""),
                                   *outcome.error);
        }
        if (request_.json) {
            Platform::writeStandardStream(Platform::StandardStream::out, jsonText(outcome) + "\n");
        } else if (status) {
            Platform::writeStandardStream(Platform::StandardStream::out, outcome.output + "\n");
        } else {
            Platform::writeStandardStream(Platform::StandardStream::err, "korekta: " + text + "\n");
        }
        return CliExit::kTimedOut;
    }

private:
    std::mutex mutex_;
    const CliRequest request_;
    Journal* const journal_;
    SystemEvents* const events_;
    const std::string commandLine_;
    std::optional<std::string> host_;
    bool correctionAsked_ = false;
};

// What the system's log takes of a command's outcome (journal/SystemEvents.h).
// `correctedWith` is the text fix-error sent (UTF-8).
void tellSystemLog(SystemEvents& events, const CliRequest& r, const CommandOutcome& outcome,
                   const std::string& correctedWith) {
    const bool correction = r.command == "fix-error";
    const std::string host = outcome.host.value_or("");
    if (outcome.error) {
        events.commandFailed(r.command, correction, host, *outcome.error);
    } else if (correction) {
        events.correctionDone(correctedWith, host);
    }
}

// A usage error, --help or --version as the one JSON object of --json.
void tellWithoutRun(const CliRequest& r, int exitCode, CliIo& io) {
    CommandOutcome outcome;
    outcome.command = r.command;
    outcome.exitCode = exitCode;
    if (r.what == CliRequest::What::usageError) {
        outcome.error = ErrorFacts{"UsageError", std::nullopt, std::nullopt, r.text};
    } else {
        outcome.output = r.text;
    }
    io.out << jsonText(outcome) << "\n";
}

}  // namespace

CliRequest parseCli(const std::vector<std::string>& args) {
    CliRequest r;
    r.json = wantsJson(args);
    if (std::string problem = optionWithoutValue(args); !problem.empty()) {
        r.text = std::move(problem);
        r.command = namedCommand(args);
        return r;
    }

    CLI::App app{"Reads the PPEKK's pending error record and asks it to correct the document.",
                 "korekta"};
    app.set_version_flag("--version", kVersion);
    app.require_subcommand(1);
    app.footer(kExitCodes);
    // Options of korekta itself are taken after the command too.
    app.fallthrough();
    app.add_option("--host", r.host, "PPEKK address HOST:PORT (saved as the configured host)")
        ->type_name("HOST:PORT")
        ->check(CLI::Validator(checkHostArgument, ""));
    app.add_flag("--trace", r.trace, "Write every library call and recovery step to stderr");
    app.add_flag("--no-journal", r.noJournal, "Write nothing to korekta-bloku.log beside the program");
    app.add_flag("--json", r.json, "Print the outcome as one JSON object (UTF-8) on stdout, nothing else");
    app.add_flag("--no-recovery", r.noRecovery,
                 "Only ask: start no PPEKK, reconnect nothing, destroy no receipt (any command)");
    app.add_option("--timeout", r.timeoutSeconds,
                   "End the run after SECONDS, whatever it waits on (exit code 3; see the read-me for fix-error)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1u, kMaxTimeoutSeconds));

    CLI::App* connect = app.add_subcommand("connect", "Open a connection, print Opened, close it");
    CLI::App* getError = app.add_subcommand("get-error", "Print the PPEKK's pending error record (B51)");
    CLI::App* getVar = app.add_subcommand("get-var", "Print a PPEKK variable's text, such as F11");
    getVar->add_option("NAME", r.variable, "the variable's name")->required()->check(checkVariableName);
    CLI::App* fixError = app.add_subcommand("fix-error", "Ask the PPEKK to correct the document");
    auto* codeOpt = fixError->add_option("CODE", r.code, "the error record or a date DDMMYYYYhhmmss")
                        ->check(CLI::Validator(checkPpekkText, ""));
    auto* nowOpt = fixError->add_flag("--now", r.now, "use the current local date and time as CODE");
    codeOpt->excludes(nowOpt);
    fixError->callback([&] {
        if (!r.now && codeOpt->count() == 0) throw CLI::RequiredError("CODE or --now");
    });
    CLI::App* status = app.add_subcommand(
        "status", "Print whether an error is pending (B51 item 1) and the state (F11 item 5)");
    for (CLI::App* command : {connect, getError, getVar, fixError, status}) command->fallthrough();

    try {
        // CLI11's vector form of parse() takes the arguments last first: it
        // consumes them from the back of the vector (its argc/argv form
        // reverses them itself). So the first argument goes last.
        std::vector<std::string> lastFirst(args.rbegin(), args.rend());
        app.parse(lastFirst);
    } catch (const CLI::CallForHelp&) {
        r.what = CliRequest::What::help;
        r.text = app.help();
    } catch (const CLI::CallForVersion&) {
        r.what = CliRequest::What::version;
        r.text = std::string(kVersion) + "\n";
    } catch (const CLI::ParseError& e) {
        // A word that names no command is left over, and CLI11 would only
        // say that a command is missing.
        const std::vector<std::string> left = app.remaining();
        const bool unknown = app.get_subcommands().empty() && !left.empty() && !left.front().starts_with("-");
        r.what = CliRequest::What::usageError;
        r.text = unknown ? "unknown command: " + left.front() : std::string(e.what());
    }
    if (!app.get_subcommands().empty()) r.command = app.get_subcommands().front()->get_name();
    if (r.what == CliRequest::What::usageError && r.text.empty()) {
        r.what = CliRequest::What::command;
    }
    return r;
}

int runCli(const std::vector<std::string>& args, CliIo& io) { return runCli(parseCli(args), io); }

int runCli(const CliRequest& request, CliIo& io) {
    switch (request.what) {
        case CliRequest::What::help:
        case CliRequest::What::version:
            if (request.json) {
                tellWithoutRun(request, CliExit::kDone, io);
            } else {
                io.out << request.text;
            }
            return CliExit::kDone;
        case CliRequest::What::usageError:
            if (request.json) {
                tellWithoutRun(request, CliExit::kUsageError, io);
            } else {
                io.err << "korekta: " << request.text << "\n" << kUsage << "\n";
            }
            return CliExit::kUsageError;
        case CliRequest::What::command:
            break;
    }

    const std::string& name = request.command;
    CommandOutcome outcome;
    outcome.command = name;
    if (!request.host.empty()) outcome.host = request.host;
    outcome.fields = unknownFields(request);
    Journal* journal = request.noJournal ? nullptr : io.journal();
    JournalCommand command(journal, journalCommandLine(request));

    // From here on the run is bounded; the watchdog outlives this function,
    // so it bounds closing the connection at exit too.
    std::shared_ptr<TimeoutReport> timeout;
    Watchdog* watchdog = request.timeoutSeconds ? io.watchdog : nullptr;
    if (watchdog) {
        timeout = std::make_shared<TimeoutReport>(request, journal, io.events);
        watchdog->start(std::chrono::seconds(request.timeoutSeconds), [timeout] { return timeout->tell(); });
    }

    std::unique_ptr<Trace> tracer;
    if (request.trace) tracer = std::make_unique<Trace>(io.err, io.env);
    ObserverFanOut observers{tracer.get(), journal};
    Wrapper* wrapper = nullptr;
    PpekkStatus ppekkStatus;
    std::string correctedWith;
    const bool status = name == "status";
    try {
        wrapper = io.wrapper();
        Wrapper& w = *wrapper;
        if (timeout && w.config) timeout->setHost(Platform::cp1250ToUtf8(w.config->host));
        w.setRecovery(!request.noRecovery);
        const ObserverScope observed(w, observers.target());
        if (name == "connect") {
            openWith(w, request.host);
            outcome.output = "Opened";
            w.close();
        } else if (name == "get-error") {
            openWith(w, request.host);
            outcome.output = Platform::cp1250ToUtf8(w.getVarWrapper().getString(Fm::kErrorRecord));
            outcome.fields["record"] = outcome.output;
        } else if (name == "get-var") {
            openWith(w, request.host);
            outcome.output = Platform::cp1250ToUtf8(w.getVarWrapper().getString(request.variable));
            outcome.fields["text"] = outcome.output;
        } else if (name == "fix-error") {
            correctedWith = request.now ? localDateText(io.env.now()) : request.code;
            const std::string text = ppekkText(correctedWith);
            openWith(w, request.host);
            if (timeout) timeout->correctionAsked();
            w.korektaBloku(text.c_str());
            outcome.output = "Corrected";
        } else if (status) {
            openWith(w, request.host);
            askStatus(w, ppekkStatus);
            tellStatus(ppekkStatus, nullptr, outcome);
        }
    } catch (const ConfigValueError& e) {
        // Nothing was asked: a refused value is the configuration's fault,
        // for every command alike.
        outcome.error = describeError(e);
        outcome.exitCode = CliExit::kConfigRefused;
        if (status) outcome.output = "could not ask the PPEKK: " + outcome.error->text;
    } catch (const std::exception& e) {
        if (status) {
            tellStatus(ppekkStatus, &e, outcome);
        } else {
            outcome.error = describeError(e);
            outcome.exitCode =
                dynamic_cast<const UntrustedFileError*>(&e) ? CliExit::kUntrustedFile : CliExit::kFailed;
        }
    }
    if (wrapper && wrapper->config && wrapper->config->hostRefusal.empty()) {
        outcome.host = Platform::cp1250ToUtf8(wrapper->config->host);
    }

    // The watchdog may have fired meanwhile: then it tells the outcome.
    if (watchdog && !watchdog->claim(outcome.exitCode)) watchdog->awaitEnd();

    // status tells a failure in its one line too; every other command in
    // the error's text.
    if (outcome.error) {
        command.failed(outcome.output.empty() ? outcome.error->text : outcome.output);
    } else {
        command.ok(outcome.output);
    }
    if (io.events) tellSystemLog(*io.events, request, outcome, correctedWith);
    if (request.json) {
        io.out << jsonText(outcome) << "\n";
    } else if (!outcome.output.empty()) {
        io.out << outcome.output << "\n";
    } else if (outcome.error) {
        io.err << outcome.error->text << "\n";
    }
    reportUnsavedHost(io, wrapper, request.host);
    return outcome.exitCode;
}

}  // namespace Zorv
