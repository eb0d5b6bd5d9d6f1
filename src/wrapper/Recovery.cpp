// The executor's recovery rules for the codes -1, 52, -10201 and 253.

#include <chrono>

#include "config/Config.h"
#include "errors/Errors.h"
#include "errors/ResponseCode.h"
#include "platform/Env.h"
#include "ppekk/ErrorRecord.h"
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

void Wrapper::ppekErrorRule(FunctionWrap& action, std::int32_t previous, const std::string& request) {
    const std::int32_t ppekCode = readItem(*this, Ppekk::kErrorCode);
    report(Event::PpekCodeRead{ppekCode});
    // The correction sent again after its connection broke, refused as
    // having nothing to correct: the first request may have arrived and
    // been carried out, its reply lost with the connection.
    const bool resentCorrection = &action == correction_ && previous == Fm::kTcpFailed;
    if (resentCorrection && ppekCode == Ppekk::kNothingToCorrect && resentCorrectionArrived()) return;
    throw PPEKSpecificError(request, ppekCode);
}

bool Wrapper::resentCorrectionArrived() {
    using Finding = Event::ResentCorrectionChecked::Finding;
    Event::ResentCorrectionChecked checked{Finding::unknown, std::nullopt, std::nullopt};
    try {
        const auto record = Ppekk::ErrorRecord::read(readVariable(Ppekk::kErrorRecord, config->devNum).text);
        checked.awaiting = record.awaiting;
        checked.code = record.code;
        if (const std::optional<bool> pending = record.pending()) {
            checked.finding = *pending ? Finding::stillPending : Finding::arrived;
        }
    } catch (const Error&) {
        // The refusal stands, and is what the command reports.
    }
    report(checked);
    return checked.finding == Finding::arrived;
}

}  // namespace Zorv
