/*
 * Passes executor events on to several observers, and ties an observer's registration on a wrapper
 * to a scope.
 */
#include "wrapper/ObserverFanOut.h"

#include "wrapper/Wrapper.h"

namespace Zorv {

ObserverFanOut::ObserverFanOut(std::initializer_list<ExecutionObserver*> observers) {
    for (ExecutionObserver* o : observers) {
        if (o) observers_.push_back(o);
    }
}

ExecutionObserver* ObserverFanOut::target() {
    if (observers_.empty()) return nullptr;
    // With two or more observers the wrapper holds this object's address, so it must outlive that
    // registration.
    return observers_.size() == 1 ? observers_.front() : this;
}

void ObserverFanOut::on(const ExecutionEvent& event) {
    for (ExecutionObserver* o : observers_) o->on(event);
}

ObserverScope::ObserverScope(Wrapper& wrapper, ExecutionObserver* observer)
    : wrapper_(observer ? &wrapper : nullptr) {
    if (wrapper_) wrapper_->setObserver(observer);
}

ObserverScope::~ObserverScope() {
    // Sets null, so an observer registered earlier is not restored.
    if (wrapper_) wrapper_->setObserver(nullptr);
}

}  // namespace Zorv
