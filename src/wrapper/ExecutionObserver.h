#pragma once
// What the executor tries and decides, reported as it happens, for a
// technician's trace. A wrapper reports to at most one observer (an
// ObserverFanOut passes events on to several), set with
// Wrapper::setObserver and not owned by it; with none set nothing is
// reported and no text is built for it. Events come on the thread that runs
// the action, in the order things happen; an observer must not throw and
// must not run actions itself.

#include <cstdint>
#include <string>

namespace Zorv {

class ExecutionObserver {
public:
    virtual ~ExecutionObserver() = default;

    // One call of an action: its request text as the error would carry it
    // but with handles written as "H" (FunctionWrap::traceText), the
    // response code, and how long the call took (monotonic clock).
    virtual void attempt(const std::string& request, std::int32_t code, std::int64_t tookNs) = 0;
    // The PPEKK's start batch ended with `batchExitCode` (1 means started).
    virtual void ppekkStarted(int batchExitCode) = 0;
    // Liveness probe `number` (from 1) after a start answered `code`,
    // `elapsedNs` after the launcher returned.
    virtual void probe(int number, std::int32_t code, std::int64_t elapsedNs) = 0;
    // The PPEKK state (item 5 of F11) was read as `state`.
    virtual void stateRead(std::int32_t state) = 0;
    // The PPEKK's own error code (item 1 of B51) was read as `code`.
    virtual void ppekCodeRead(std::int32_t code) = 0;
    // The open receipt is about to be destroyed.
    virtual void destroyingReceipt() = 0;
    // The connection is about to be closed and opened again.
    virtual void reconnecting() = 0;
    // The failed action `request` (its trace text) is about to be called again.
    virtual void callingAgain(const std::string& request) = 0;
    // Recovery gave up: `depth` nested attempts were already running.
    virtual void recoveryStopped(int depth, const std::string& request) = 0;

protected:
    ExecutionObserver() = default;
    ExecutionObserver(const ExecutionObserver&) = default;
    ExecutionObserver& operator=(const ExecutionObserver&) = default;
};

}  // namespace Zorv
