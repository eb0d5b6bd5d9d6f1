#pragma once
// Test helpers for the stand-ins: a private temp folder, and a ppekk-sim
// process that is always stopped when its guard goes, also when a test
// fails.

#include <memory>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

namespace StandinTest {

// A fresh folder under $ZORV_TEST_TMP, removed with its contents at the end.
using TempFolder = Zorv::Testing::TempDir;

// A loopback port that nothing listens on at the moment of asking.
unsigned short freePort();

// How many lines of a simulator's journal are `request`: an entry point
// alone ("openFM") or with its first arguments ("getVariableResultObject 1
// \"F11\""), each a whole word.
std::size_t countRequests(const std::vector<std::string>& journal, const std::string& request);

// "127.0.0.1:" + port.
std::string loopback(unsigned short port);

class SimProcess {
public:
    struct Options {
        std::vector<std::string> vars;  // NAME=TEXT
        std::vector<std::string> extraArgs;
        std::string script;  // text of a script file; none when empty
        unsigned short port = 0;  // 0: let the simulator pick one
        // Otherwise the guard waits only until it can be asked to end.
        bool waitUntilListening = true;
    };

    // Starts $ZORV_BIN_DIR/ppekk-sim with a journal in `folder`, and waits
    // until it listens (or, when it should not yet, until its signal
    // handlers are in place). Fails the current test (and leaves
    // isRunning() false) when it does not come up.
    SimProcess(const TempFolder& folder, const Options& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Asks it to end (where the platform can), then kills it after a
    // grace period. Returns the exit code, or -1 when it was killed or was
    // not running.
    int stop(Zorv::Testing::Process::EndRequest request = Zorv::Testing::Process::EndRequest::terminate);
    bool isRunning() const { return process_ != nullptr; }
    std::string host() const { return loopback(port_); }
    unsigned short port() const { return port_; }
    // The journal's lines. A notice such as closeFM is written after the
    // library has moved on, so this waits (a few seconds at most) until
    // there are at least `atLeast` lines.
    std::vector<std::string> journal(std::size_t atLeast = 0) const;

private:
    const TempFolder& folder_;
    std::unique_ptr<Zorv::Testing::Process> process_;
    unsigned short port_ = 0;
};

SimProcess::Options scripted(std::string script);
SimProcess::Options withVars(std::vector<std::string> vars);
// Listens on `port` only after `delayMs`; the guard does not wait for that.
SimProcess::Options delayed(unsigned short port, unsigned delayMs);

// Runs ppekk-sim with `args` to completion (at most a few seconds) and
// returns its exit code, -1 when it had to be killed.
int runSimToExit(const std::vector<std::string>& args);

}  // namespace StandinTest
