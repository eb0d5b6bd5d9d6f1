#pragma once
// korekta --timeout: a bound on the whole run that the program keeps
// itself, since the interface library cannot be told one. A thread of its
// own waits for the time to pass and then ends the process, whatever the
// main thread waits on: a library call, a start batch, closeFM at exit.
//
// Threads: start(), claim() and told() are the main thread's; the time's
// passing is the watchdog's own thread. Exactly one of the two tells the
// run's outcome: the main thread when claim() returns true, else the
// watchdog. An outcome claimed is told whole: a time that passes while the
// main thread tells it waits for told(), within a bound of its own.
// Whatever `expired` touches must be safe to use from another thread while
// the main thread is blocked anywhere (the journal is: Journal.h).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Zorv {

class Watchdog {
public:
    // How long a claimed outcome may take to be told once the time has
    // passed: a journal line, an event and standard output.
    static constexpr std::chrono::milliseconds kTellingBound{2000};

    // `end` ends the process with the code given and never returns
    // (Platform::endProcessNow, unless a test gives its own).
    explicit Watchdog(std::function<void(int)> end = {}, std::chrono::milliseconds tellingBound = kTellingBound);
    // Stops the watchdog when it has not fired; it no longer bounds what
    // comes after this.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Counts `limit` from now. When it passes before claim(), `expired`
    // runs on the watchdog's thread (it tells the outcome: "timed out") and
    // the process ends with the code it returns. Once only.
    void start(std::chrono::milliseconds limit, std::function<int()> expired);

    // The outcome is decided, its exit code `exitCode`, and the main
    // thread is about to tell it. True: it is the main thread's to tell,
    // and should the time pass before the process ends, the process ends
    // with `exitCode` without another word, once told() (or the telling
    // bound) lets it. False: the watchdog got there first and is telling
    // that the run timed out; the caller must tell nothing and wait in
    // awaitEnd().
    bool claim(int exitCode);

    // The claimed outcome is told; what holds the process from here
    // (closing the connection at exit) is cut when the time passes.
    void told();

    // Waits for the watchdog to end the process; never returns.
    [[noreturn]] void awaitEnd();

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    std::function<void(int)> end_;
    const std::chrono::milliseconds tellingBound_;
    std::function<int()> expired_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool fired_ = false;
    std::optional<int> claimed_;
    bool told_ = false;
    std::thread thread_;
};

}  // namespace Zorv
