#pragma once
// What the program takes from the world besides files and the vendor
// library: the wall clock, a monotonic clock, sleeping, and running the
// command interpreter. The wrapper, the launcher, korekta, the window and
// the journal reach time and processes only through an Env, so that tests
// can give them a clock that moves only when they sleep and an interpreter
// that records its runs. Env::system() is the real one.
//
// Threads: Env::system() holds no state and may be used from any thread at
// once. Another Env is one thread at a time unless it says otherwise.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Processes.h"

namespace Zorv {

// Nanoseconds in a millisecond, for what Env::monotonicNs() measures.
inline constexpr std::int64_t kNsPerMs = 1'000'000;

class Env {
public:
    virtual ~Env() = default;

    // The process's real environment, on the OS layer; lives as long as
    // the process.
    static Env& system();

    // The wall clock (local date and time come from it).
    virtual std::chrono::system_clock::time_point now() = 0;
    // Nanoseconds on a clock that never goes back, for measuring.
    virtual std::int64_t monotonicNs() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
    // Runs the command interpreter on a batch, as
    // Platform::runCommandInterpreter does: its exit code, -1 when it could
    // not start, or an elevated run's refusal of it.
    virtual Platform::InterpreterRun runCommandInterpreter(const std::string& batchPath,
                                                           const std::string& folder) = 0;

protected:
    Env() = default;
    Env(const Env&) = default;
    Env& operator=(const Env&) = default;
};

}  // namespace Zorv
