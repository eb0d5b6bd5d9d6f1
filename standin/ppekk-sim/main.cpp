// ppekk-sim: a PPEKK stand-in on TCP for the stand-in interface library.
// Runs until SIGINT or SIGTERM.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/SharedLibraries.h"
#include "ppekk-sim/Server.h"

namespace {

// Scripts and variable files are small; anything bigger is a mistake.
constexpr std::size_t kMaxInputFileBytes = 16 * 1024 * 1024;

// Any status other than Read counts as failure, so callers report one message whatever the cause.
bool readFile(const std::string& path, std::string& out) {
    return Zorv::Platform::readRegularFile(path, out, kMaxInputFileBytes) == Zorv::Platform::ReadStatus::Read;
}

// "NAME=VALUE" split at the first "=".
bool splitAssignment(const std::string& text, std::string& name, std::string& value) {
    const auto eq = text.find('=');
    // "A=B=C" gives name "A" and value "B=C", and "A=" gives an empty value. A missing name is
    // refused.
    if (eq == std::string::npos || eq == 0) return false;
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

// Written once listening, replaced whole, so a reader never sees half.
bool writeNumberFile(const std::string& path, std::uint32_t number) {
    return Zorv::Platform::replaceFileAtomically(path, std::to_string(number) + "\n");
}

// Returns the exit code, so that callers can print and return in one statement, or store it when
// they run inside a handler.
int fail(const std::string& message) {
    std::cerr << "ppekk-sim: " << message << '\n';
    return 2;
}

}  // namespace

// Everything that can be refused from the command line or input files is checked before the event
// loop starts. `requests`, `simulator` and `io` are declared before `server`, so they are
// destroyed after it; keep that order.
int main(int argc, char** argv) {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    CLI::App app{"PPEKK simulator: answers the stand-in FMInterfaceDLL over TCP."};
    std::string listen = "127.0.0.1:30000";
    std::vector<std::string> vars, varFiles;
    std::string scriptPath, journalPath, portFile, pidFile, startedFile;
    unsigned startDelayMs = 0;
    unsigned idleTimeoutMs = 60000;
    app.add_option("--listen", listen, "Address to listen on, HOST:PORT (port 0 picks a free one)")
        ->capture_default_str();
    app.add_option("--var", vars, "Initial variable value, NAME=TEXT (repeatable)");
    app.add_option("--var-file", varFiles, "Initial variable value from a file's bytes, NAME=PATH (repeatable)");
    app.add_option("--script", scriptPath, "Scripted answers: lines 'ENTRY CODE', 'ENTRY drop', 'ENTRY apply-drop' or 'ENTRY stall'");
    app.add_option("--start-delay-ms", startDelayMs, "Start listening only after this many milliseconds");
    app.add_option("--journal", journalPath, "Append one line per request received to this file");
    app.add_option("--port-file", portFile, "Write the bound port to this file once listening");
    app.add_option("--pid-file", pidFile, "Write the process id to this file once listening");
    app.add_option("--started-file", startedFile,
                   "Write the process id to this file once SIGINT and SIGTERM end it cleanly, before it listens");
    app.add_option("--idle-timeout-ms", idleTimeoutMs,
                   "Close a connection idle for longer than this many milliseconds (0: never)")
        ->capture_default_str();
    try {
        // Windows: from the wide command line, so no letter is replaced.
        std::vector<std::string> args = Zorv::Platform::commandLineArguments(argc, argv);
        // CLI11's parse() of a vector takes the arguments from its back, so they must be in
        // reverse order.
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as well: CLI11 throws for it, and exit() prints the help text or the
        // error and gives the matching code.
        return app.exit(e);
    }

    // Later sources replace earlier ones: the defaults, then --var, then --var-file. For one name
    // a --var-file wins even when it stands before the --var on the command line.
    auto variables = Standin::Simulator::defaultVariables();
    for (const auto& v : vars) {
        std::string name, value;
        if (!splitAssignment(v, name, value)) return fail("--var expects NAME=TEXT, got: " + v);
        variables[name] = value;
    }
    for (const auto& v : varFiles) {
        std::string name, path, value;
        if (!splitAssignment(v, name, path)) return fail("--var-file expects NAME=PATH, got: " + v);
        if (!readFile(path, value)) return fail("cannot read " + path + " for variable " + name);
        variables[name] = value;
    }
    for (const auto& [name, value] : variables) {
        // Room for the reply's code, flag and length.
        if (value.size() + 9 > Standin::kMaxFrameBody) return fail("variable " + name + " is too long for one frame");
    }

    // Without --script it stays empty, and the rules answer each request.
    Standin::Script script;
    if (!scriptPath.empty()) {
        std::string text, error;
        if (!readFile(scriptPath, text)) return fail("cannot read script " + scriptPath);
        auto parsed = Standin::Script::parse(text, error);
        if (!parsed) return fail(scriptPath + ": " + error);
        script = std::move(*parsed);
    }
    const auto address = Standin::splitHostPort(listen);
    if (!address) return fail("--listen expects HOST:PORT, got: " + listen);

    // Opened before listening, so a bad path ends the run before a request could go unrecorded.
    Standin::RequestLog requests(journalPath);
    if (!requests.good()) return fail("cannot open journal " + journalPath);
    Standin::Simulator simulator(std::move(variables), std::move(script));

    asio::io_context io;
    Standin::ServerOptions serverOptions;
    serverOptions.idleTimeout = std::chrono::milliseconds(idleTimeoutMs);
    serverOptions.onAcceptError = [](const std::error_code& ec, std::chrono::milliseconds retryIn) {
        std::cerr << "ppekk-sim: cannot accept a connection (" << ec.message() << "); trying again in "
                  << retryIn.count() << " ms\n";
    };
    Standin::Server server(io, simulator, requests, std::move(serverOptions));
    // Set by the timer handler below through its reference capture and read after io.run()
    // returns; a stop by signal leaves it 0.
    int exitCode = 0;
    // The constructor registers the signals, so from here on they no longer end the process by
    // default. One that arrives before io.run() is handled once the loop runs.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const std::error_code&, int) { io.stop(); });
    // Must come after the signal set: whoever sees this file may send a signal at once and count
    // on an orderly end.
    if (!startedFile.empty() && !writeNumberFile(startedFile, Zorv::Platform::currentProcessId())) {
        return fail("cannot write started file " + startedFile);
    }

    // Even a delay of 0 goes through the timer, so listening starts inside io.run(), and a signal
    // during the delay ends the run without listening.
    asio::steady_timer delay(io, std::chrono::milliseconds(startDelayMs));
    delay.async_wait([&](const std::error_code& ec) {
        if (ec) return;
        try {
            // The returned port is the one bound, which differs from the requested one when that
            // was 0.
            const unsigned short port = server.listen(address->first, address->second);
            if (!pidFile.empty() && !writeNumberFile(pidFile, Zorv::Platform::currentProcessId())) {
                exitCode = fail("cannot write pid file " + pidFile);
                io.stop();
            }
            // Written after the pid file, so a reader that waits for the port finds the process id
            // already there.
            if (!portFile.empty() && !writeNumberFile(portFile, port)) {
                exitCode = fail("cannot write port file " + portFile);
                io.stop();
            }
        } catch (const std::system_error& e) {
            // A std::system_error that left the handler would come out of io.run() and out of
            // main; here it becomes a message and an exit code.
            exitCode = fail("cannot listen on " + listen + ": " + e.what());
            io.stop();
        }
    });
    // Blocks until a handler calls io.stop() or no work is left.
    io.run();
    return exitCode;
}
