/*
 * Turns one executor event into one line of trace text: eventText visits the variant, and the Text
 * overload for the event's type builds the line. Requests pass through requestUtf8 on the way, and
 * durations through millisecondsText. Nothing is kept between events, so a line depends on its
 * event alone.
 */
#include "wrapper/ExecutionText.h"

#include "platform/Env.h"
#include "platform/TextCodec.h"
#include "ppekk/PpekkVariables.h"

namespace Zorv {

namespace {

// Request texts carry the operator's text in Windows-1250.
std::string requestUtf8(const std::string& request) { return Platform::cp1250ToUtf8(request); }

struct Text {
    std::string operator()(const Event::Attempt& e) const {
        return requestUtf8(e.request) + " -> " + std::to_string(e.code) + " (" + millisecondsText(e.tookNs) +
               " ms)";
    }
    std::string operator()(const Event::PpekkStarted& e) const {
        return "start PPEKK: batch exit " + std::to_string(e.batchExitCode);
    }
    // The time runs from the launcher's return to this probe's answer, so successive probe lines
    // show a growing total, not the length of each call.
    std::string operator()(const Event::Probe& e) const {
        return "probe " + std::to_string(e.number) + ": clearDisplay -> " + std::to_string(e.code) + " (" +
               millisecondsText(e.elapsedNs) + " ms after the start)";
    }
    std::string operator()(const Event::StateRead& e) const {
        return "PPEKK state (" + Ppekk::itemText(Ppekk::kState) + "): " + std::to_string(e.state);
    }
    std::string operator()(const Event::PpekCodeRead& e) const {
        return "PPEKK error code (" + Ppekk::itemText(Ppekk::kErrorCode) + "): " + std::to_string(e.code);
    }
    std::string operator()(const Event::DestroyingReceipt&) const { return "destroy the open receipt"; }
    std::string operator()(const Event::Reconnecting&) const { return "close the connection and reopen it"; }
    std::string operator()(const Event::CallingAgain& e) const { return "call again: " + requestUtf8(e.request); }
    std::string operator()(const Event::RecoveryStopped& e) const {
        return "recovery stopped after " + std::to_string(e.depth) + " nested attempts: " + requestUtf8(e.request);
    }
};

}  // namespace

std::string eventText(const ExecutionEvent& event) { return std::visit(Text{}, event); }

std::string millisecondsText(std::int64_t ns) {
    const bool negative = ns < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it signed would overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ns)
                                             : static_cast<std::uint64_t>(ns);
    // Adding half a tenth before the division rounds to the nearest: 449999 ns gives 4 tenths,
    // 450000 ns gives 5.
    const std::uint64_t tenths = (magnitude + kNsPerMs / 20) / (kNsPerMs / 10);
    // The sign depends on the rounded tenths, so -40000 ns reads "0.0" and not "-0.0".
    return (negative && tenths ? "-" : "") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
}

}  // namespace Zorv
