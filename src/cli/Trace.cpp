#include "cli/Trace.h"

#include <ostream>

namespace Zorv {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

}  // namespace

Trace::Trace(std::ostream& out, std::function<std::int64_t()> monotonicNs)
    : out_(out), clock_(std::move(monotonicNs)), begin_(clock_()) {}

void Trace::line(const std::string& text) {
    out_ << "+" << (clock_() - begin_) / kNsPerMs << " ms  " << text << "\n" << std::flush;
}

}  // namespace Zorv
