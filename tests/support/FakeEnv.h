#pragma once
// An Env for tests: a clock (wall and monotonic alike, in 100 ns ticks)
// that moves only when the code sleeps or a test moves it (advance,
// setNow), and a command
// interpreter that records its runs and answers a set exit code, or hands
// them on to the system's interpreter.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace Zorv::Testing {

class FakeEnv final : public Env {
public:
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

    std::chrono::system_clock::time_point now() override {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(clock_));
    }
    // Both clocks read `when` (the monotonic one its time since the epoch).
    void setNow(std::chrono::system_clock::time_point when) {
        clock_ = std::chrono::duration_cast<Ticks>(when.time_since_epoch());
    }
    // Moves both clocks on by `by`, to the 100 ns tick below.
    void advance(std::chrono::nanoseconds by) { clock_ += std::chrono::duration_cast<Ticks>(by); }
    std::int64_t monotonicNs() override { return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_).count(); }
    void sleepMs(std::uint32_t ms) override {
        sleeps.push_back(ms);
        advance(std::chrono::milliseconds(ms));
    }
    int runCommandInterpreter(const std::string& batchPath, const std::string& folder) override {
        batches.push_back(batchPath);
        if (onLaunch) onLaunch();
        return systemInterpreter ? Env::system().runCommandInterpreter(batchPath, folder) : batchExitCode;
    }

    std::vector<std::uint32_t> sleeps;
    std::vector<std::string> batches;  // the batch of each run
    int batchExitCode = 1;
    bool systemInterpreter = false;
    std::function<void()> onLaunch;

private:
    Ticks clock_{1'000'000'000};
};

}  // namespace Zorv::Testing
