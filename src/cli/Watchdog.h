#pragma once
// korekta --timeout: a bound on the whole run that the program keeps
// itself, since the interface library cannot be told one. A thread of its
// own waits for the time to pass and then ends the process, whatever the
// main thread waits on: a library call, a start batch, closeFM at exit.
//
// Threads: start() and claim() are the main thread's; the time's passing
// is the watchdog's own thread. Exactly one of the two tells the run's
// outcome: the main thread when claim() returns true, else the watchdog.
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
    // `end` ends the process with the code given and never returns
    // (Platform::endProcessNow, unless a test gives its own).
    explicit Watchdog(std::function<void(int)> end = {});
    // Stops the watchdog when it has not fired; it no longer bounds what
    // comes after this.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Counts `limit` from now. When it passes before claim(), `expired`
    // runs on the watchdog's thread (it tells the outcome: "timed out") and
    // the process ends with the code it returns. Once only.
    void start(std::chrono::milliseconds limit, std::function<int()> expired);

    // The main thread is about to tell the outcome, whose exit code is
    // `exitCode`. True: it is the main thread's to tell, and should the
    // time pass before the process ends (closing the connection at exit),
    // the process ends with `exitCode` without another word. False: the
    // watchdog got there first and is telling that the run timed out; the
    // caller must tell nothing and wait in awaitEnd().
    bool claim(int exitCode);

    // Waits for the watchdog to end the process; never returns.
    [[noreturn]] void awaitEnd();

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    std::function<void(int)> end_;
    std::function<int()> expired_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool fired_ = false;
    std::optional<int> claimed_;
    std::thread thread_;
};

}  // namespace Zorv
