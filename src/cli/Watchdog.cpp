/*
 * Waits on a thread of its own for a deadline and then ends the process, unless the destructor
 * stops it first. The main thread and the watchdog settle under mutex_ who tells the outcome:
 * whichever first sets claimed_ or fired_ shuts the other out.
 */
#include "cli/Watchdog.h"

#include "platform/Processes.h"

namespace Zorv {

Watchdog::Watchdog(std::function<void(int)> end, std::chrono::milliseconds tellingBound)
    : end_(end ? std::move(end) : [](int code) { Platform::endProcessNow(code); }), tellingBound_(tellingBound) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Watchdog::start(std::chrono::milliseconds limit, std::function<int()> expired) {
    if (thread_.joinable()) return;
    // Stored before the thread is made, so the thread can read it without the lock.
    expired_ = std::move(expired);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    thread_ = std::thread([this, deadline] { watch(deadline); });
}

bool Watchdog::claim(int exitCode) {
    const std::lock_guard lock(mutex_);
    if (fired_) return false;
    claimed_ = exitCode;
    return true;
}

void Watchdog::told() {
    {
        const std::lock_guard lock(mutex_);
        told_ = true;
    }
    changed_.notify_all();
}

void Watchdog::awaitEnd() {
    std::unique_lock lock(mutex_);
    for (;;) changed_.wait(lock);
}

void Watchdog::watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, deadline, [this] { return stopping_; })) return;
    if (claimed_) {
        // Decided: let its telling finish, then cut what holds the process
        // (closing, at exit).
        changed_.wait_for(lock, tellingBound_, [this] { return told_ || stopping_; });
        if (stopping_) return;  // the process ends on its own
        end_(*claimed_);
        return;
    }
    fired_ = true;
    // Released before expired_ runs, so that a main thread calling claim() meanwhile is refused at
    // once and does not block on the mutex.
    lock.unlock();
    end_(expired_());
}

}  // namespace Zorv
