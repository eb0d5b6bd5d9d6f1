/*
 * Runs ppekk-sim for a test and watches it through files in the test's folder. The constructor
 * builds the command line, starts the process and polls for a file that the simulator writes when
 * it is ready. Later journal() reads the request log from the same folder, so the folder must
 * outlive the guard, which holds only a reference to it. A null process_ means that nothing is
 * running, and both stop() and a failed start leave it so.
 */
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <sstream>
#include <thread>

#include "support/FreePort.h"

namespace StandinTest {

using namespace std::chrono_literals;
using Zorv::Testing::Process;

unsigned short freePort() { return Zorv::Testing::freePort(); }

std::size_t countRequests(const std::vector<std::string>& journal, const std::string& request) {
    std::size_t n = 0;
    for (const auto& line : journal) {
        // The added space keeps matches to whole words: "openFM" counts "openFM" and "openFM 1",
        // but not "openFMx".
        if (line == request || line.rfind(request + " ", 0) == 0) ++n;
    }
    return n;
}

std::string loopback(unsigned short port) {
    return "127.0.0.1:" + std::to_string(port);
}

SimProcess::SimProcess(const TempFolder& folder, const Options& options) : folder_(folder) {
    std::vector<std::string> args{"--listen",      loopback(options.port), "--journal",
                                  folder.file("journal"), "--port-file", folder.file("port"),
                                  "--started-file", folder.file("started")};
    for (const auto& v : options.vars) {
        args.push_back("--var");
        args.push_back(v);
    }
    if (!options.script.empty()) {
        folder.write("script", options.script);
        args.push_back("--script");
        args.push_back(folder.file("script"));
    }
    // Extra arguments come last, after the options set here.
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    Zorv::Testing::ProcessOptions io;
    io.stderrPath = folder.file("ppekk-sim.err");
    process_ = std::make_unique<Process>(Zorv::Testing::programPath("ppekk-sim"), args, io);
    if (!process_->started()) {
        process_.reset();
        return;
    }
    // Port 0 is only provisional: when waiting for listening, the number in the port file replaces
    // it.
    port_ = options.port;
    // The port file once listening; the started file once it can be asked
    // to end.
    const char* signal = options.waitUntilListening ? "port" : "started";
    // The steady clock keeps the 10 s limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = folder.read(signal);
        if (!text.empty()) {
            if (options.waitUntilListening) port_ = static_cast<unsigned short>(std::stoi(text));
            return;
        }
        // An early exit is reported at once with its code and error output, rather than after the
        // full 10 s.
        if (const auto code = process_->wait(0ms)) {
            ADD_FAILURE() << "ppekk-sim ended at start with " << *code << ": " << folder.read("ppekk-sim.err");
            process_.reset();
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "ppekk-sim did not start " << (options.waitUntilListening ? "listening" : "at all");
    // Leaves process_ null, so isRunning() is false after the timeout.
    stop();
}

SimProcess::~SimProcess() {
    stop();
}

int SimProcess::stop(Process::EndRequest request) {
    if (!process_) return -1;
    const int code = process_->stop(request);
    process_.reset();
    return code;
}

// Rereads the whole file on each pass. With atLeast 0 the first read is returned; after about 3 s
// whatever lines exist are returned, even if too few, so callers must check the count.
std::vector<std::string> SimProcess::journal(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
        std::vector<std::string> lines;
        std::istringstream in(folder_.read("journal"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() > deadline) return lines;
        std::this_thread::sleep_for(5ms);
    }
}

SimProcess::Options scripted(std::string script) {
    SimProcess::Options options;
    options.script = std::move(script);
    return options;
}

SimProcess::Options withVars(std::vector<std::string> vars) {
    SimProcess::Options options;
    options.vars = std::move(vars);
    return options;
}

SimProcess::Options delayed(unsigned short port, unsigned delayMs) {
    SimProcess::Options options;
    options.extraArgs = {"--start-delay-ms", std::to_string(delayMs)};
    options.port = port;
    // The constructor then returns on the started file and keeps options.port as the port, so the
    // caller must pass a real number here, not 0.
    options.waitUntilListening = false;
    return options;
}

int runSimToExit(const std::vector<std::string>& args) {
    Process sim(Zorv::Testing::programPath("ppekk-sim"), args);
    if (!sim.started()) return -1;
    if (const auto code = sim.wait(10s)) return *code;
    // After 10 s the simulator is asked to end where possible, so one that obeys gives its own
    // exit code and only a killed one gives -1.
    return sim.stop();
}

}  // namespace StandinTest
