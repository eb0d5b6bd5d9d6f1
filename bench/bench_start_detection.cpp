// How soon the executor's start rule notices a freshly started PPEKK: the
// time from ppekk-sim starting to listen until the open action has been
// called again. 20 runs; prints each and the maximum.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "SimLauncher.h"
#include "config/Config.h"
#include "fm/FmLoader.h"
#include "platform/Env.h"
#include "wrapper/Wrapper.h"

namespace {

using Clock = std::chrono::steady_clock;

FmOpenFn realOpen = nullptr;
std::atomic<int> openCalls{0};
Clock::time_point secondOpen;

extern "C" std::int32_t timedOpen(const char* host) {
    if (++openCalls == 2) secondOpen = Clock::now();
    return realOpen(host);
}

// The system's clock and sleep; the "interpreter" starts `start` instead of
// a batch and answers that the PPEKK started.
class StartingEnv final : public Zorv::Env {
public:
    explicit StartingEnv(std::function<void()> start) : start_(std::move(start)) {}
    std::chrono::system_clock::time_point now() override { return Zorv::Env::system().now(); }
    std::int64_t monotonicNs() override { return Zorv::Env::system().monotonicNs(); }
    void sleepMs(std::uint32_t ms) override { Zorv::Env::system().sleepMs(ms); }
    Zorv::Platform::InterpreterRun runCommandInterpreter(const std::string&, const std::string&) override {
        start_();
        return {1, {}};
    }

private:
    std::function<void()> start_;
};

}  // namespace

int main() {
    auto library = Zorv::FmLibrary::load(Zorv::Platform::exeFolder());
    Zorv::FmApi api = library->api();
    realOpen = api.openFM;
    api.openFM = timedOpen;

    const int runs = 20;
    double worst = 0, sum = 0;
    for (int run = 0; run < runs; ++run) {
        const unsigned short port = Zorv::Testing::freePort();
        const std::string portFile =
            (std::filesystem::temp_directory_path() / ("zorv-bench-port-" + std::to_string(port))).string();
        std::filesystem::remove(portFile);
        Zorv::Config config("/nonexistent-folder-for-bench");
        config.host = "127.0.0.1:" + std::to_string(port);
        config.localhost = true;
        config.startupDelay = 5000;

        std::unique_ptr<Bench::Sim> sim;
        std::atomic<bool> stop{false};
        Clock::time_point listening{};
        std::thread watcher;
        // Our own start: the simulator listens only after the launcher's
        // pause of a second and a delay that does not line up with the
        // 50 ms probe period.
        StartingEnv env([&] {
            sim = std::make_unique<Bench::Sim>(std::vector<std::string>{
                "--listen", config.host, "--start-delay-ms", std::to_string(1000 + 120 + 7 * run),
                "--port-file", portFile});
            watcher = std::thread([&] {
                while (!stop && !std::filesystem::exists(portFile)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                listening = Clock::now();
            });
        });
        openCalls = 0;
        Zorv::Wrapper wrapper(&config, api, env);
        wrapper.open();
        stop = true;
        watcher.join();
        const double ms = std::chrono::duration<double, std::milli>(secondOpen - listening).count();
        worst = std::max(worst, ms);
        sum += ms;
        std::printf("run %2d: %6.2f ms\n", run + 1, ms);
        wrapper.close();
        std::filesystem::remove(portFile);
    }
    std::printf("start detection: mean %.2f ms, max %.2f ms over %d runs (probe period 50 ms)\n",
                sum / runs, worst, runs);
    return 0;
}
