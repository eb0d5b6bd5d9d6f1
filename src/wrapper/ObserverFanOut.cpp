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
    return observers_.size() == 1 ? observers_.front() : this;
}

void ObserverFanOut::attempt(const std::string& request, std::int32_t code, std::int64_t tookNs) {
    for (ExecutionObserver* o : observers_) o->attempt(request, code, tookNs);
}

void ObserverFanOut::ppekkStarted(int batchExitCode) {
    for (ExecutionObserver* o : observers_) o->ppekkStarted(batchExitCode);
}

void ObserverFanOut::probe(int number, std::int32_t code, std::int64_t elapsedNs) {
    for (ExecutionObserver* o : observers_) o->probe(number, code, elapsedNs);
}

void ObserverFanOut::stateRead(std::int32_t state) {
    for (ExecutionObserver* o : observers_) o->stateRead(state);
}

void ObserverFanOut::ppekCodeRead(std::int32_t code) {
    for (ExecutionObserver* o : observers_) o->ppekCodeRead(code);
}

void ObserverFanOut::destroyingReceipt() {
    for (ExecutionObserver* o : observers_) o->destroyingReceipt();
}

void ObserverFanOut::reconnecting() {
    for (ExecutionObserver* o : observers_) o->reconnecting();
}

void ObserverFanOut::callingAgain(const std::string& request) {
    for (ExecutionObserver* o : observers_) o->callingAgain(request);
}

void ObserverFanOut::recoveryStopped(int depth, const std::string& request) {
    for (ExecutionObserver* o : observers_) o->recoveryStopped(depth, request);
}

ObserverScope::ObserverScope(Wrapper& wrapper, ExecutionObserver* observer)
    : wrapper_(observer ? &wrapper : nullptr) {
    if (wrapper_) wrapper_->setObserver(observer);
}

ObserverScope::~ObserverScope() {
    if (wrapper_) wrapper_->setObserver(nullptr);
}

}  // namespace Zorv
