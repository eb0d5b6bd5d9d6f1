#pragma once
// The executor's events told as text, one line each in UTF-8, e.g.
//   openFM(127.0.0.1:30000) -> -1 (0.4 ms)
//   start PPEKK: batch exit 1
// for korekta's --trace and the support journal alike; a subclass says
// where a line goes.

#include <cstdint>
#include <string>

#include "wrapper/ExecutionObserver.h"

namespace Zorv {

// One event's text, without a line end.
std::string eventText(const ExecutionEvent& event);

class ExecutionText : public ExecutionObserver {
public:
    void on(const ExecutionEvent& event) final { line(eventText(event)); }

protected:
    // One event's text, without a line end. Must not throw.
    virtual void line(const std::string& text) = 0;
};

// Nanoseconds as milliseconds with one decimal, rounded: 400000 -> "0.4".
std::string millisecondsText(std::int64_t ns);

}  // namespace Zorv
