// The executor's recovery rules for the codes -1, 52, -10201 and 253.

#include <chrono>

#include "config/Config.h"
#include "errors/Errors.h"
#include "errors/ResponseCode.h"
#include "platform/Env.h"
#include "ppekk/Launcher.h"
#include "ppekk/PpekkVariables.h"
#include "wrapper/Action.h"
#include "wrapper/ExecutionObserver.h"
#include "wrapper/VariableText.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

namespace {

constexpr std::uint32_t kProbePeriodMs = 50;

// One item of a variable as a 32-bit number, read through the one read
// path with the configuration's device number as it is now.
std::int32_t readItem(Wrapper& wrapper, Ppekk::VariableItem item) {
    return wrapper.readVariable(item.variable, wrapper.config->devNum)
        .item<std::int32_t>(item.position);
}

}  // namespace

// The PPEKK does not answer: start it when it runs here, then probe it
// until it answers or startupDelay has passed after the launcher returned.
void Wrapper::startRule(FunctionWrap& action, std::int32_t code, std::int32_t previous) {
    if (code == previous || !config->localhost) {
        throw BatError("Can't open ZORV PPEKK bat");
    }
    startPpekk(env_, ppekkFolder(config->folder()), [this](int exitCode) { report(Event::PpekkStarted{exitCode}); });
    const auto deadline = env_.now() + std::chrono::milliseconds(config->startupDelay);
    const std::int64_t started = env_.monotonicNs();
    for (int probe = 1;; ++probe) {
        const std::int32_t answer = api_.clearDisplay(config->devNum, 0, " ");
        report(Event::Probe{probe, answer, env_.monotonicNs() - started});
        if (answer != Fm::kPpekkNotAnswering) {
            callAgain(action);
            return;
        }
        if (env_.now() > deadline) throw BatError("ZORV PPEKK bat startup timed out");
        env_.sleepMs(kProbePeriodMs);
    }
}

std::int32_t Wrapper::readState() {
    const std::int32_t state = readItem(*this, Ppekk::kState);
    report(Event::StateRead{state});
    return state;
}

void Wrapper::callAgain(FunctionWrap& action) {
    report(Event::CallingAgain{action.traceText()});
    execute(action);
}

// The PPEKK's state blocks the call: destroy the open receipt when there is
// one (any state but 0 and 1), then call again.
void Wrapper::stateRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                        const std::string& request) {
    if (code == previous) throw InvalidStateError(request, readState());
    // Every state but 0 and 1 means an open receipt; taken unsigned, so a
    // negative state counts as one too.
    if (static_cast<std::uint32_t>(readState()) >= 2) {
        report(Event::DestroyingReceipt{});
        destroyParagon();
        callAgain(action);
        return;
    }
    // Read a second time on purpose: the error carries the state as it is now.
    throw InvalidStateError(request, readState());
}

void Wrapper::reconnectRule(FunctionWrap& action, std::int32_t code, std::int32_t previous,
                            const std::string& request) {
    if (code == previous) throw TcpError(request);
    report(Event::Reconnecting{});
    (void)api_.closeFM();
    connected = false;
    open();
    callAgain(action);
}

void Wrapper::ppekErrorRule(const std::string& request) {
    const std::int32_t ppekCode = readItem(*this, Ppekk::kErrorCode);
    report(Event::PpekCodeRead{ppekCode});
    throw PPEKSpecificError(request, ppekCode);
}

}  // namespace Zorv
