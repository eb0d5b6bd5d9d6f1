#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <ostream>

#include "Version.h"
#include "cli/CommandOutcome.h"
#include "cli/Status.h"
#include "cli/Trace.h"
#include "config/Config.h"
#include "errors/Errors.h"
#include "fm/PpekkVariables.h"
#include "journal/Journal.h"
#include "platform/TextCodec.h"
#include "util/LocalDate.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/ObserverFanOut.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

namespace {

constexpr const char* kVersion = "korekta " ZORV_VERSION;

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// Any command, status too: an elevated run refused to load or run a file
// that others can change.
constexpr int kUntrustedFile = 5;

constexpr const char* kExitCodes =
    "Exit codes: 0 done; 1 the PPEKK or the library reported an error (its text on stderr); 2 the\n"
    "command was not understood.\n"
    "status prints one line and exits with 0 when no error is pending, 1 when one is, 3 when the\n"
    "PPEKK could not be asked or its B51 or F11 could not be read, 4 when the interface library\n"
    "could not be loaded (2: not understood). With --no-recovery it starts, reconnects and\n"
    "destroys nothing: 3 where it would have.\n"
    "5 (any command): a run as administrator or root refused to load the interface library or run a\n"
    "start batch that others can change; the text names the file and the command that fixes it.\n"
    "--json prints one JSON object on stdout, with the same exit codes; the read-me lists its fields.";

constexpr const char* kHostProblem =
    "expected HOST:PORT, where HOST is a host name or IPv4 address of printable characters without "
    "spaces, or an IPv6 address in brackets, and PORT is a number from 1 to 65535; for example "
    "192.168.1.20:30000 or [fd00::20]:30000";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isIpv4(const std::string& s) {
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= s.size() || s[at] != '.') return false;
            ++at;
        }
        std::size_t digits = 0;
        unsigned value = 0;
        while (at < s.size() && isDigit(s[at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(s[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
    }
    return at == s.size();
}

// Eight groups of one to four hex digits, at most one "::" standing for
// missing groups, and the last two groups optionally as an IPv4 address.
bool isIpv6(const std::string& s) {
    std::size_t at = 0;
    std::size_t groups = 0;
    bool compressed = false;
    if (s.compare(0, 2, "::") == 0) {
        compressed = true;
        at = 2;
    }
    while (at < s.size()) {
        std::size_t end = at;
        while (end < s.size() && isHexDigit(s[end])) ++end;
        if (end < s.size() && s[end] == '.') {
            if (!isIpv4(s.substr(at))) return false;
            groups += 2;
            break;
        }
        if (end == at || end - at > 4) return false;
        ++groups;
        at = end;
        if (at == s.size()) break;
        if (s[at] != ':' || at + 1 == s.size()) return false;
        ++at;
        if (s[at] == ':') {
            if (compressed) return false;
            compressed = true;
            ++at;
        }
    }
    return compressed ? groups <= 7 : groups == 8;
}

// HOST:PORT for --host; the empty text when `text` is one, else what is
// accepted.
std::string checkHostArgument(const std::string& text) {
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos || !isIpv6(text.substr(1, close - 1))) return kHostProblem;
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0) return kHostProblem;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        for (unsigned char c : host) {
            if (c <= ' ' || c >= 0x7F || c == ':' || c == '[' || c == ']') return kHostProblem;
        }
    }
    if (port.empty() || port.size() > 5) return kHostProblem;
    unsigned long number = 0;
    for (char c : port) {
        if (!isDigit(c)) return kHostProblem;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number < 1 || number > 65535) return kHostProblem;
    return {};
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

}  // namespace

int runCli(const std::vector<std::string>& args, CliIo& io) {
    CLI::App app{"Reads the PPEKK's pending error record and asks it to correct the document.",
                 "korekta"};
    app.set_version_flag("--version", kVersion);
    app.require_subcommand(1);
    app.footer(kExitCodes);
    std::string host;
    app.add_option("--host", host, "PPEKK address HOST:PORT (saved as the configured host)")
        ->type_name("HOST:PORT")
        ->check(CLI::Validator(checkHostArgument, ""));
    bool trace = false;
    app.add_flag("--trace", trace, "Write every library call and recovery step to stderr");
    bool noJournal = false;
    app.add_flag("--no-journal", noJournal, "Write nothing to korekta-bloku.log beside the program");
    bool json = false;
    CLI::Option* jsonOpt =
        app.add_flag("--json", json, "Print the outcome as one JSON object (UTF-8) on stdout, nothing else");

    CLI::App* connect = app.add_subcommand("connect", "Open a connection, print Opened, close it");
    CLI::App* getError = app.add_subcommand("get-error", "Print the PPEKK's pending error record (B51)");
    CLI::App* getVar = app.add_subcommand("get-var", "Print a PPEKK variable's text, such as F11");
    std::string varName;
    getVar->add_option("NAME", varName, "the variable's name")->required()->check(checkVariableName);
    CLI::App* fixError = app.add_subcommand("fix-error", "Ask the PPEKK to correct the document");
    std::string code;
    bool now = false;
    auto* codeOpt = fixError->add_option("CODE", code, "the error record or a date DDMMYYYYhhmmss")
                        ->check(CLI::Validator(checkPpekkText, ""));
    auto* nowOpt = fixError->add_flag("--now", now, "use the current local date and time as CODE");
    codeOpt->excludes(nowOpt);
    fixError->callback([&] {
        if (!now && codeOpt->count() == 0) throw CLI::RequiredError("CODE or --now");
    });
    CLI::App* status = app.add_subcommand(
        "status", "Print whether an error is pending (B51 item 1) and the state (F11 item 5)");
    bool noRecovery = false;
    status->add_flag("--no-recovery", noRecovery,
                     "Only ask: start no PPEKK, reconnect nothing, destroy no receipt");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        io.out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        io.out << kVersion << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // A word that names no command is left over, and CLI11 would only
        // say that a command is missing.
        const std::vector<std::string> left = app.remaining();
        const bool unknown = app.get_subcommands().empty() && !left.empty() && !left.front().starts_with("-");
        const std::string problem = unknown ? "unknown command: " + left.front() : std::string(e.what());
        io.err << "korekta: " << problem << "\n"
               << "usage: korekta [--host HOST:PORT] [--trace] [--no-journal] [--json] connect | get-error |"
                  " get-var NAME | fix-error (CODE | --now) | status [--no-recovery]\n";
        if (jsonOpt->count() > 0) {
            CommandOutcome outcome;
            if (!app.get_subcommands().empty()) outcome.command = app.get_subcommands().front()->get_name();
            outcome.exitCode = kUsageError;
            outcome.error = ErrorFacts{"UsageError", std::nullopt, std::nullopt, problem};
            io.out << jsonText(outcome) << "\n";
        }
        return kUsageError;
    }

    CommandOutcome outcome;
    outcome.command = app.get_subcommands().front()->get_name();
    if (!host.empty()) outcome.host = host;
    // The command as the journal tells it, rebuilt from what was
    // understood, so that nothing but known options and values is written;
    // --json changes how the outcome is shown, not what happened.
    std::string commandLine = host.empty() ? std::string() : "--host " + host + " ";
    if (trace) commandLine += "--trace ";
    commandLine += outcome.command;
    if (getVar->parsed()) commandLine += " " + shownArgument(varName);
    if (fixError->parsed()) commandLine += " " + (now ? std::string("--now") : shownArgument(code));
    if (noRecovery) commandLine += " --no-recovery";
    Journal* journal = noJournal ? nullptr : io.journal();
    JournalCommand command(journal, commandLine);

    std::unique_ptr<Trace> tracer;
    if (trace) tracer = std::make_unique<Trace>(io.err, io.env);
    ObserverFanOut observers{tracer.get(), journal};
    Wrapper* wrapper = nullptr;
    PpekkStatus ppekkStatus;
    using Json = nlohmann::ordered_json;
    if (getError->parsed()) outcome.fields["record"] = nullptr;
    if (getVar->parsed()) outcome.fields.update(Json{{"variable", varName}, {"text", nullptr}});
    try {
        wrapper = io.wrapper();
        Wrapper& w = *wrapper;
        w.setRecovery(!noRecovery);
        const ObserverScope observed(w, observers.target());
        if (connect->parsed()) {
            openWith(w, host);
            outcome.output = "Opened";
            w.close();
        } else if (getError->parsed()) {
            openWith(w, host);
            outcome.output = Platform::cp1250ToUtf8(w.getVarWrapper().getString(Fm::kErrorRecord));
            outcome.fields["record"] = outcome.output;
        } else if (getVar->parsed()) {
            openWith(w, host);
            outcome.output = Platform::cp1250ToUtf8(w.getVarWrapper().getString(varName));
            outcome.fields["text"] = outcome.output;
        } else if (fixError->parsed()) {
            const std::string text = now ? localDateText(io.env.now()) : ppekkText(code);
            openWith(w, host);
            w.korektaBloku(text.c_str());
            outcome.output = "Corrected";
        } else if (status->parsed()) {
            openWith(w, host);
            askStatus(w, ppekkStatus);
            tellStatus(ppekkStatus, nullptr, outcome);
        }
    } catch (const std::exception& e) {
        if (status->parsed()) {
            tellStatus(ppekkStatus, &e, outcome);
        } else {
            outcome.error = describeError(e);
            outcome.exitCode = dynamic_cast<const UntrustedFileError*>(&e) ? kUntrustedFile : kFailed;
        }
    }
    if (wrapper && wrapper->config) outcome.host = Platform::cp1250ToUtf8(wrapper->config->host);

    // status tells a failure in its one line too; every other command in
    // the error's text.
    if (outcome.error) {
        command.failed(outcome.output.empty() ? outcome.error->text : outcome.output);
    } else {
        command.ok(outcome.output);
    }
    if (json) {
        io.out << jsonText(outcome) << "\n";
    } else if (!outcome.output.empty()) {
        io.out << outcome.output << "\n";
    } else if (outcome.error) {
        io.err << outcome.error->text << "\n";
    }
    reportUnsavedHost(io, wrapper, host);
    return outcome.exitCode;
}

}  // namespace Zorv
