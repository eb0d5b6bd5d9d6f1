#pragma once
// What the executor tries and decides, reported as it happens, for a
// technician's trace: each happening is a small value, and an observer
// hears them all through one on(). A wrapper reports to at most one
// observer (an ObserverFanOut passes events on to several), set with
// Wrapper::setObserver and not owned by it; with none set nothing is
// reported, and a call is timed only while one is. Events come on the
// thread that runs the action, in the order things happen, so an observer
// is called one event at a time and needs no lock of its own for that; it
// must not throw and must not run actions itself.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Zorv {

namespace Event {

// One call of an action: its request text as the error would carry it but
// with handles written as "H" (FunctionWrap::traceText), the response
// code, and how long the call took (monotonic clock).
struct Attempt {
    std::string request;
    std::int32_t code;
    std::int64_t tookNs;
    bool operator==(const Attempt&) const = default;
};
// The PPEKK's start batch ended with `batchExitCode` (1 means started).
struct PpekkStarted {
    int batchExitCode;
    bool operator==(const PpekkStarted&) const = default;
};
// Liveness probe `number` (from 1) after a start answered `code`,
// `elapsedNs` after the launcher returned.
struct Probe {
    int number;
    std::int32_t code;
    std::int64_t elapsedNs;
    bool operator==(const Probe&) const = default;
};
// The PPEKK state (item 5 of F11) was read as `state`.
struct StateRead {
    std::int32_t state;
    bool operator==(const StateRead&) const = default;
};
// The PPEKK's own error code (item 1 of B51) was read as `code`.
struct PpekCodeRead {
    std::int32_t code;
    bool operator==(const PpekCodeRead&) const = default;
};
// A correction sent again after its connection broke was refused as
// having nothing to correct, and the error record (B51) was read again:
// item 0 and item 1 as read (none when not a number), and what they say.
struct ResentCorrectionChecked {
    enum class Finding {
        // Nothing awaits correction: the first request had arrived and was
        // carried out, and only its reply was lost; the correction is done.
        arrived,
        // A document still awaits correction: the refusal stands.
        stillPending,
        // The record could not be read, or does not tell: the refusal stands.
        unknown,
    };
    Finding finding;
    std::optional<std::int32_t> awaiting;
    std::optional<std::int32_t> code;
    bool operator==(const ResentCorrectionChecked&) const = default;
};
// The open receipt is about to be destroyed.
struct DestroyingReceipt {
    bool operator==(const DestroyingReceipt&) const = default;
};
// The connection is about to be closed and opened again.
struct Reconnecting {
    bool operator==(const Reconnecting&) const = default;
};
// The failed action `request` (its trace text) is about to be called again.
struct CallingAgain {
    std::string request;
    bool operator==(const CallingAgain&) const = default;
};
// Recovery gave up: `depth` nested attempts were already running.
struct RecoveryStopped {
    int depth;
    std::string request;
    bool operator==(const RecoveryStopped&) const = default;
};

}  // namespace Event

using ExecutionEvent =
    std::variant<Event::Attempt, Event::PpekkStarted, Event::Probe, Event::StateRead, Event::PpekCodeRead,
                 Event::ResentCorrectionChecked, Event::DestroyingReceipt, Event::Reconnecting, Event::CallingAgain,
                 Event::RecoveryStopped>;

class ExecutionObserver {
public:
    virtual ~ExecutionObserver() = default;

    virtual void on(const ExecutionEvent& event) = 0;

protected:
    ExecutionObserver() = default;
    ExecutionObserver(const ExecutionObserver&) = default;
    ExecutionObserver& operator=(const ExecutionObserver&) = default;
};

}  // namespace Zorv
