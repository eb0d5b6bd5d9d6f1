#include "wrapper/ExecutionText.h"

#include "platform/TextCodec.h"

namespace Zorv {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

// Request texts carry the operator's text in the system code page.
std::string requestUtf8(const std::string& request) { return Platform::ansiToUtf8(request); }

}  // namespace

std::string millisecondsText(std::int64_t ns) {
    const bool negative = ns < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ns)
                                             : static_cast<std::uint64_t>(ns);
    const std::uint64_t tenths = (magnitude + kNsPerMs / 20) / (kNsPerMs / 10);
    return (negative && tenths ? "-" : "") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
}

void ExecutionText::attempt(const std::string& request, std::int32_t code, std::int64_t tookNs) {
    line(requestUtf8(request) + " -> " + std::to_string(code) + " (" + millisecondsText(tookNs) +
         " ms)");
}

void ExecutionText::ppekkStarted(int batchExitCode) {
    line("start PPEKK: batch exit " + std::to_string(batchExitCode));
}

void ExecutionText::probe(int number, std::int32_t code, std::int64_t elapsedNs) {
    line("probe " + std::to_string(number) + ": clearDisplay -> " + std::to_string(code) + " (" +
         millisecondsText(elapsedNs) + " ms after the start)");
}

void ExecutionText::stateRead(std::int32_t state) {
    line("PPEKK state (F11 item 5): " + std::to_string(state));
}

void ExecutionText::ppekCodeRead(std::int32_t code) {
    line("PPEKK error code (B51 item 1): " + std::to_string(code));
}

void ExecutionText::destroyingReceipt() { line("destroy the open receipt"); }

void ExecutionText::reconnecting() { line("close the connection and reopen it"); }

void ExecutionText::callingAgain(const std::string& request) {
    line("call again: " + requestUtf8(request));
}

void ExecutionText::recoveryStopped(int depth, const std::string& request) {
    line("recovery stopped after " + std::to_string(depth) + " nested attempts: " +
         requestUtf8(request));
}

}  // namespace Zorv
