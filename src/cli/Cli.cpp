#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "Version.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutcome.h"
#include "cli/Trace.h"
#include "cli/Watchdog.h"
#include "commands/Command.h"
#include "commands/PpekkCommands.h"
#include "errors/ErrorFacts.h"
#include "errors/ExitCodes.h"
#include "journal/Journal.h"
#include "platform/Platform.h"
#include "util/HostAddress.h"
#include "wrapper/ObserverFanOut.h"

namespace Zorv {

namespace {

constexpr const char* kVersion = "korekta " ZORV_VERSION;

constexpr unsigned kMaxTimeoutSeconds = 86400;

// The help's closing text; each exit code from its one name.
std::string helpFooter() {
    using namespace ExitCode;
    const auto n = [](int code) { return std::to_string(code); };
    return "Options may stand before or after the command.\n"
           "Exit codes: " + n(kDone) + " done; " + n(kFailed) +
           " the PPEKK or the library reported an error (its text on stderr); " + n(kUsageError) +
           " the\ncommand was not understood; " + n(kTimedOut) + " --timeout passed; " + n(kConfigRefused) +
           " a value in zorvcfg.ini is refused (its\nhost), so nothing was asked.\n"
           "status prints one line and exits with " + n(kNothingPending) + " when no error is pending, " +
           n(kErrorPending) + " when one is, " + n(kPpekkNotAsked) +
           " when the\nPPEKK could not be asked or its B51 or F11 could not be read, " + n(kLibraryNotLoaded) +
           " when the interface library\ncould not be loaded (" + n(kUsageError) + ": not understood).\n"
           "With --no-recovery a command starts, reconnects and destroys nothing: it fails where it\n"
           "would have (status: " + n(kPpekkNotAsked) + ").\n" +
           n(kUntrustedFile) +
           " (any command): a run as administrator or root refused to load the interface library or run a\n"
           "start batch that others can change; the text names the file and the command that fixes it.\n"
           "--json prints one JSON object on stdout, with the same exit codes; the read-me lists its fields.";
}

// "usage: korekta [options] connect | get-error | get-var NAME | ...", from
// the command table.
std::string usageLine() {
    std::string line =
        "usage: korekta [--host HOST:PORT] [--trace] [--no-journal] [--json] [--no-recovery] [--timeout SECONDS]";
    const char* separator = " ";
    for (const CliCommand& command : cliCommands()) {
        line += separator;
        line += command.name;
        if (*command.usage) line += std::string(" ") + command.usage;
        separator = " | ";
    }
    return line + " (options may also follow the command)";
}

// The options that take a value, korekta's own and its commands', and the
// value's name.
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
const CliCommand* namedCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (isEndOfOptions(arg)) break;
        if (const CliCommand* command = findCliCommand(arg)) return command;
    }
    return nullptr;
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

// The arguments that `command` (a subcommand CLI11 parsed) was given, in
// the order they were declared.
std::vector<CliArgument> givenArguments(const CLI::App& command) {
    std::vector<CliArgument> given;
    for (const CLI::Option* option : command.get_options()) {
        if (option->count() == 0) continue;
        CliArgument argument;
        argument.name = option->get_name();
        if (option->get_positional()) {
            argument.form = CliArgument::Form::positional;
        } else if (option->get_expected_min() == 0) {
            argument.form = CliArgument::Form::flag;
        } else {
            argument.form = CliArgument::Form::option;
        }
        // As typed: after a failed parse CLI11 would check it again.
        if (argument.form != CliArgument::Form::flag && !option->results().empty()) {
            argument.value = option->results().front();
        }
        given.push_back(std::move(argument));
    }
    return given;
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
    line += r.commandName();
    for (const CliArgument& argument : r.arguments) {
        switch (argument.form) {
            case CliArgument::Form::positional:
                line += " " + shownArgument(argument.value);
                break;
            case CliArgument::Form::flag:
                line += " " + argument.name;
                break;
            case CliArgument::Form::option:
                line += " " + argument.name + " " + shownArgument(argument.value);
                break;
        }
    }
    if (r.noRecovery) line += " --no-recovery";
    if (r.timeoutSeconds) line += " --timeout " + std::to_string(r.timeoutSeconds);
    return line;
}

// What is told when --timeout passes. Made before the run, updated by the
// main thread as the run goes on, read by the watchdog's thread, which
// tells the command's end through `command` only before the main thread
// claims the outcome (Watchdog::claim), while `command` lives.
class TimeoutReport {
public:
    TimeoutReport(const CliRequest& request, Command& command, Journal* journal)
        : request_(request), command_(command), journal_(journal) {
        if (!request.host.empty()) host_ = request.host;
    }
    void setHost(const std::optional<std::string>& host) {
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
        const CliCommand& row = *request_.command;
        std::string text = "timed out: korekta ended the run after --timeout " +
                           std::to_string(request_.timeoutSeconds) + " s";
        if (row.corrects) {
            text += correctionAsked_ ? "; the correction had been asked and may have been made (korekta status tells)"
                                     : "; nothing was corrected";
        }
        CommandOutcome outcome;
        outcome.command = row.name;
        outcome.host = host_;
        outcome.fields = row.fields(request_);
        row.failed(ErrorFacts{ErrorKind::timeout, std::nullopt, std::nullopt, text}, outcome);
        command_.failed(*outcome.error, host_.value_or(""), text);
        // The process ends now, without its journal's own exit line.
        if (journal_) journal_->note("exit");
        if (request_.json) {
            Platform::writeStandardStream(Platform::StandardStream::out, jsonText(outcome) + "\n");
        } else if (!outcome.output.empty()) {
            Platform::writeStandardStream(Platform::StandardStream::out, outcome.output + "\n");
        } else {
            Platform::writeStandardStream(Platform::StandardStream::err, "korekta: " + text + "\n");
        }
        return outcome.exitCode;
    }

private:
    std::mutex mutex_;
    const CliRequest request_;
    Command& command_;
    Journal* const journal_;
    std::optional<std::string> host_;
    bool correctionAsked_ = false;
};

// A usage error, --help or --version as the one JSON object of --json.
void tellWithoutRun(const CliRequest& r, int exitCode, CliIo& io) {
    CommandOutcome outcome;
    outcome.command = r.commandName();
    outcome.exitCode = exitCode;
    if (r.what == CliRequest::What::usageError) {
        outcome.error = ErrorFacts{ErrorKind::usage, std::nullopt, std::nullopt, r.text};
    } else {
        outcome.output = r.text;
    }
    io.out << jsonText(outcome) << "\n";
}

// Runs the command `request` names and tells its outcome.
int runCommand(const CliRequest& request, CliIo& io) {
    const CliCommand& row = *request.command;
    CommandOutcome outcome;
    outcome.command = row.name;
    if (!request.host.empty()) outcome.host = request.host;
    outcome.fields = row.fields(request);
    Journal* journal = request.noJournal ? nullptr : io.journal();
    Command command({journal, io.events}, journalCommandLine(request), row.name, row.corrects);

    // From here on the run is bounded; the watchdog outlives this function,
    // so it bounds closing the connection at exit too.
    std::shared_ptr<TimeoutReport> timeout;
    Watchdog* watchdog = request.timeoutSeconds ? io.watchdog : nullptr;
    if (watchdog) {
        timeout = std::make_shared<TimeoutReport>(request, command, journal);
        watchdog->start(std::chrono::seconds(request.timeoutSeconds), [timeout] { return timeout->tell(); });
    }

    std::unique_ptr<Trace> tracer;
    if (request.trace) tracer = std::make_unique<Trace>(io.err, io.env);
    ObserverFanOut observers{tracer.get(), journal};
    Wrapper* wrapper = nullptr;
    std::string correctedWith;
    try {
        wrapper = io.wrapper();
        PpekkCommands ppekk(*wrapper);
        // --host is the host asked, once the run gets to open it.
        if (timeout && request.host.empty()) timeout->setHost(ppekk.host());
        ppekk.setRecovery(!request.noRecovery);
        const ObserverScope observed(*wrapper, observers.target());
        CliRun run{request, ppekk, io.env, outcome, {}, [&timeout] {
                       if (timeout) timeout->correctionAsked();
                   }};
        row.run(run);
        correctedWith = run.correctedWith;
    } catch (const std::exception& e) {
        row.failed(describeError(e), outcome);
    }
    if (wrapper) {
        if (auto host = PpekkCommands(*wrapper).host()) outcome.host = *host;
    }

    // The watchdog may have fired meanwhile: then it tells the outcome.
    if (watchdog && !watchdog->claim(outcome.exitCode)) watchdog->awaitEnd();

    // status tells a failure in its one line too; every other command in
    // the error's text.
    const std::string host = outcome.host.value_or("");
    if (outcome.error) {
        command.failed(*outcome.error, host, outcome.output.empty() ? outcome.error->text : outcome.output);
    } else if (row.corrects) {
        command.corrected(correctedWith, host, outcome.output);
    } else {
        command.done(outcome.output);
    }
    if (request.json) {
        io.out << jsonText(outcome) << "\n";
    } else if (!outcome.output.empty()) {
        io.out << outcome.output << "\n";
    } else if (outcome.error) {
        io.err << outcome.error->text << "\n";
    }
    // --host is kept as the configured host, which saves itself silently at
    // exit: a host it cannot keep is told here, once.
    if (wrapper) {
        if (auto file = PpekkCommands(*wrapper).unsavedHostFile(request.host)) {
            io.err << "korekta: the host was not saved: " << *file
                   << " could not be written (a read-only file or folder?)\n";
        }
    }
    return outcome.exitCode;
}

}  // namespace

std::string CliRequest::commandName() const { return command ? command->name : std::string(); }

std::string CliRequest::argument(std::string_view name) const {
    for (const CliArgument& a : arguments) {
        if (a.name == name) return a.value;
    }
    return {};
}

bool CliRequest::given(std::string_view name) const {
    for (const CliArgument& a : arguments) {
        if (a.name == name) return true;
    }
    return false;
}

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
    app.footer(helpFooter());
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
    for (const CliCommand& row : cliCommands()) {
        CLI::App* command = app.add_subcommand(row.name, row.help);
        if (row.arguments) row.arguments(*command);
        command->fallthrough();
    }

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
    if (!app.get_subcommands().empty()) {
        const CLI::App& command = *app.get_subcommands().front();
        r.command = findCliCommand(command.get_name());
        r.arguments = givenArguments(command);
    }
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
                tellWithoutRun(request, ExitCode::kDone, io);
            } else {
                io.out << request.text;
            }
            return ExitCode::kDone;
        case CliRequest::What::usageError: {
            const int exitCode = errorKindRow(ErrorKind::usage).exitCode;
            if (request.json) {
                tellWithoutRun(request, exitCode, io);
            } else {
                io.err << "korekta: " << request.text << "\n" << usageLine() << "\n";
            }
            return exitCode;
        }
        case CliRequest::What::command:
            break;
    }
    return runCommand(request, io);
}

}  // namespace Zorv
