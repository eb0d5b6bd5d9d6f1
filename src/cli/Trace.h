#pragma once
// korekta --trace: the executor's events for a technician, one line each in
// UTF-8, stamped with the whole milliseconds since the trace began, e.g.
//   +12 ms  openFM(127.0.0.1:30000) -> -1 (0.4 ms)
//   +13 ms  start PPEKK: batch exit 1

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/Env.h"
#include "wrapper/ExecutionText.h"

namespace Zorv {

class Trace final : public ExecutionText {
public:
    // `env`'s monotonic clock stamps the lines; the trace begins now.
    Trace(std::ostream& out, Env& env);

private:
    void line(const std::string& text) override;

    std::ostream& out_;
    Env& env_;
    std::int64_t begin_;
};

}  // namespace Zorv
