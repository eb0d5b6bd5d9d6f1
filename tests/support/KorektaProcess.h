#pragma once
// Runs the korekta program from a folder of its own (copied there with the
// interface library), the way an operator's machine has it.

#include <string>
#include <vector>

#include <asio.hpp>

#include "support/SimProcess.h"

namespace E2E {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class AppFolder {
public:
    // Copies `program` and the interface library from $ZORV_BIN_DIR into
    // `tmp`/`folder` and writes `ini` as its zorvcfg.ini (none when empty).
    AppFolder(const StandinTest::TempFolder& tmp, const std::string& ini,
              const std::string& program = "korekta", const std::string& folder = "app");

    // Runs the program with `args`; `env` entries NAME=VALUE are added.
    // Standard input is `stdinText` (empty: at its end). Kills it after
    // `limitMs`. It runs in `workingFolder` (empty: the test's own). The
    // user's own folder (XDG_STATE_HOME, LOCALAPPDATA), where a journal
    // that cannot stay beside the program goes, is userFolder() unless
    // `env` names one.
    Result run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               int limitMs = 30000, const std::string& stdinText = {},
               const std::string& workingFolder = {}) const;

    std::string path() const { return dir_; }
    // The user's own folder that run() gives the program.
    std::string userFolder() const;
    // `name` inside the folder.
    std::string file(const std::string& name) const;
    std::string config() const;
    // The bytes of `name` inside the folder (empty when it is missing), and
    // writing them.
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;

private:
    const StandinTest::TempFolder& tmp_;
    std::string dir_;
    std::string program_;
};

// An ini for `host` with short TCP limits.
std::string iniFor(const std::string& host, bool localhost = true, unsigned startupDelayMs = 5000);

// A loopback port of this test's own for as long as the object lives, so
// that no other test can take it.
class ReservedPort {
public:
    unsigned short port() const { return port_; }

protected:
    // Listening, connections wait in its queue, never accepted; else
    // connections to it are refused.
    explicit ReservedPort(bool listening);

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    unsigned short port_ = 0;
};

// A port that refuses connections.
class RefusingPort : public ReservedPort {
public:
    RefusingPort() : ReservedPort(false) {}
};

// A port that takes connections and never answers.
class SilentPort : public ReservedPort {
public:
    SilentPort() : ReservedPort(true) {}
};

// `args` with `option` in front, where korekta reads its options.
std::vector<std::string> withOption(const std::string& option, std::vector<std::string> args);

// Ends the process whose id stands in `pidFile`, if any, when it goes.
class PidFileGuard {
public:
    explicit PidFileGuard(std::string pidFile) : pidFile_(std::move(pidFile)) {}
    ~PidFileGuard();

private:
    std::string pidFile_;
};

}  // namespace E2E
