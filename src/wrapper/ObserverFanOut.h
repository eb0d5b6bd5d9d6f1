#pragma once
// Several observers of one wrapper, such as korekta's --trace and the
// support journal: every event goes to each of them, in the order given.
// Null observers are left out. Not owned. And a scope that keeps an
// observer on a wrapper. One thread at a time, as the wrapper.

#include <initializer_list>
#include <vector>

#include "wrapper/ExecutionObserver.h"

namespace Zorv {

class Wrapper;

class ObserverFanOut final : public ExecutionObserver {
public:
    explicit ObserverFanOut(std::initializer_list<ExecutionObserver*> observers);

    // What to hand Wrapper::setObserver: null when there is none, the one
    // observer itself when there is one, else this fan-out.
    ExecutionObserver* target();

    void on(const ExecutionEvent& event) override;

private:
    std::vector<ExecutionObserver*> observers_;
};

// Keeps `observer` on `wrapper` for as long as it lives, then unsets it; a
// null observer leaves the wrapper alone.
class ObserverScope {
public:
    ObserverScope(Wrapper& wrapper, ExecutionObserver* observer);
    ~ObserverScope();
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

private:
    Wrapper* wrapper_;
};

}  // namespace Zorv
