#pragma once
// korekta --trace: the executor's events for a technician, one line each in
// UTF-8, stamped with the whole milliseconds since the trace began, e.g.
//   +12 ms  openFM(127.0.0.1:30000) -> -1 (0.4 ms)
//   +13 ms  start PPEKK: batch exit 1

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "wrapper/ExecutionObserver.h"

namespace Zorv {

class Trace final : public ExecutionObserver {
public:
    // `monotonicNs` stamps the lines; the trace begins now.
    Trace(std::ostream& out, std::function<std::int64_t()> monotonicNs);

    void attempt(const std::string& request, std::int32_t code, std::int64_t tookNs) override;
    void ppekkStarted(int batchExitCode) override;
    void probe(int number, std::int32_t code, std::int64_t elapsedNs) override;
    void stateRead(std::int32_t state) override;
    void ppekCodeRead(std::int32_t code) override;
    void destroyingReceipt() override;
    void reconnecting() override;
    void callingAgain(const std::string& request) override;
    void recoveryStopped(int depth, const std::string& request) override;

private:
    void line(const std::string& text);

    std::ostream& out_;
    std::function<std::int64_t()> clock_;
    std::int64_t begin_;
};

// Nanoseconds as milliseconds with one decimal, rounded: 400000 -> "0.4".
std::string millisecondsText(std::int64_t ns);

}  // namespace Zorv
