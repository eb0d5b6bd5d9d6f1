#pragma once
// Starts a program from the benchmark's own folder (ppekk-sim, or the bare
// loopback server) for the length of a benchmark, and always stops it; a
// free port for it comes from the tests' Zorv::Testing::freePort.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/Config.h"
#include "fm/FmLoader.h"
#include "platform/ExeFolder.h"
#include "platform/Processes.h"
#include "support/FreePort.h"

namespace Bench {

class Sim {
public:
    explicit Sim(const std::vector<std::string>& args, const std::string& program = "ppekk-sim") {
        Zorv::Platform::ProcessOptions options;
        options.endsWithParent = true;
        std::string error;
        const std::string path = Zorv::Platform::pathInFolder(Zorv::Platform::exeFolder(), program);
        process_ = Zorv::Platform::Process::start(path, args, options, error);
    }
    ~Sim() {
        if (!process_) return;
        process_->requestEnd(Zorv::Platform::Process::EndRequest::terminate);
        if (!process_->wait(std::chrono::seconds(3))) process_->kill();
    }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    bool started() const { return process_ != nullptr; }

private:
    std::unique_ptr<Zorv::Platform::Process> process_;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool waitListening(unsigned short port, std::chrono::milliseconds limit);

// ppekk-sim listening on a free loopback port, started with `args` after
// "--listen HOST"; ready() once it accepts connections, within 5 s. Beside
// it, what a wrapper needs to reach it: the stand-in library from the
// benchmark's folder and a configuration that names it and reads no file.
class LoopbackSim {
public:
    explicit LoopbackSim(std::vector<std::string> args);
    bool ready() const { return ready_; }
    const std::string& host() const { return host_; }

    // The benchmark is told why when it is not ready (State: benchmark's).
    template <typename State>
    bool readyFor(State& state) const {
        if (!ready_) state.SkipWithError("ppekk-sim did not start");
        return ready_;
    }

    std::unique_ptr<Zorv::FmLibrary> library;
    Zorv::Config config;

private:
    static std::vector<std::string> listening(const std::string& host, std::vector<std::string> args);

    unsigned short port_;
    std::string host_;
    Sim sim_;
    bool ready_;
};

}  // namespace Bench
