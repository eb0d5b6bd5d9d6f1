/*
 * Runs the library calls that answer a code as actions through execute, which judges the code and
 * hands a repairable one to its rule. A rule repairs the cause and calls execute again with the
 * same action, so recovery is recursion, not a loop. Two things bound it: the action's lastCode,
 * which shows a failure repeating, and depth_, shared by all nested actions. The rules themselves
 * use open, destroyParagon and readVariable, so these can run while another action is still
 * pending.
 */
#include "wrapper/Wrapper.h"

#include "config/Config.h"
#include "errors/Errors.h"
#include "errors/ResponseCode.h"
#include "fm/FmLoader.h"
#include "platform/Env.h"
#include "wrapper/Action.h"
#include "wrapper/ExecutionObserver.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/VariableText.h"

namespace Zorv {

// library_ is declared before api_ and so is initialised first; the table is therefore taken from
// the member, as the parameter has been moved from by then.
Wrapper::Wrapper(Config* config, std::unique_ptr<FmLibrary> library)
    : config(config), library_(std::move(library)), api_(library_->api()), env_(Env::system()) {}

Wrapper::Wrapper(Config* config, const FmApi& api, Env& env) : config(config), api_(api), env_(env) {}

Wrapper::Wrapper(Config* config, const FmApi& api) : Wrapper(config, api, Env::system()) {}

// The body runs before the members are destroyed, so an owned library is still loaded for this
// last call.
Wrapper::~Wrapper() {
    if (api_.closeFM) (void)api_.closeFM();
    connected = false;
}

void Wrapper::close() {
    (void)api_.closeFM();
    connected = false;
}

void Wrapper::open(const std::string& host) {
    if (connected) {
        (void)api_.closeFM();
        connected = false;
    }
    // Stored before the attempt, so a failed open leaves the new host configured. The refusal is
    // cleared with it, or open() would throw for the old value.
    config->host = host;
    config->hostRefusal.clear();
    open();
}

void Wrapper::open() {
    if (!config->hostRefusal.empty()) throw ConfigValueError(config->hostRefusal);
    // The reconnect rule comes here too, each time with a new action that knows nothing of earlier
    // failures, so across such rounds it is depth_ that ends the recovery.
    Action<const char*> action("openFM", api_.openFM, config->host.c_str());
    execute(action);
    connected = true;
}

void Wrapper::korektaBloku(const char* code) {
    Action<short&, const char*> action("korektaBloku", api_.korektaBloku, config->devNum, code);
    execute(action);
}

void Wrapper::destroyParagon() {
    // A writable array, as the entry point takes char*; it lives until execute returns, so
    // repeated calls can use it as well.
    char text[] = "Ukoncenie blocku";
    Action<short&, short&, char*> action("destroyParagon", api_.destroyParagon, config->devNum,
                                         config->rowNum, text);
    execute(action);
}

void Wrapper::paragonEnd() {
    Action<short&, short&, int> action("paragonEnd", api_.paragonEnd, config->devNum,
                                       config->rowNum, 0);
    execute(action);
}

GetVarWrapper Wrapper::getVarWrapper() { return GetVarWrapper(config->devNum, this); }

namespace {

// The read's request name: the error texts carry it as the operator has
// always seen it, shorter than the entry point it calls
// (getVariableResultObject), and the trace and the journal show what the
// errors show. The simulator's log names the entry point, as it does for
// every call.
constexpr const char* kReadRequest = "getVariableResultObj";

// Destroys a result object once when the read ends, on every path.
class ResultObject {
public:
    explicit ResultObject(const FmApi& api) : api_(api), handle_(api.createResultObject()) {}
    ~ResultObject() {
        if (handle_) (void)api_.destroyResultObject(handle_);
    }
    // A copy would destroy the same handle a second time.
    ResultObject(const ResultObject&) = delete;
    ResultObject& operator=(const ResultObject&) = delete;
    void* handle() const { return handle_; }

private:
    const FmApi& api_;
    void* handle_;
};

// How many of the `reported` bytes at `bytes` come before the text's
// terminating zero byte; never looks past it.
std::size_t heldBytes(const char* bytes, std::size_t reported) {
    // A null pointer holds nothing, so any positive length reported with it ends as pastItsEnd.
    if (!bytes) return 0;
    std::size_t held = 0;
    while (held < reported && bytes[held] != '\0') ++held;
    return held;
}

}  // namespace

VariableText Wrapper::readVariable(const std::string& name, std::int32_t devNum) {
    // Declared first, so that the action goes before the handle does.
    ResultObject result(api_);
    Action<const std::int32_t&, const char*, void*> action(kReadRequest, api_.getVariableResultObject, devNum,
                                                           name.c_str(), result.handle());
    // Recovery inside this call may read other variables, each with a result object of its own,
    // while this one waits.
    execute(action);
    const std::int32_t length = api_.getResultObjectLength(result.handle());
    const char* bytes = api_.getResultObjectString(result.handle());
    // Tested before the cast, since -1 would become a huge unsigned length.
    if (length <= 0) return {name, {}};
    const auto reported = static_cast<std::size_t>(length);
    // Checked before the bytes are scanned, so the scan is bounded; exactly 65536 bytes still
    // pass.
    if (reported > kMaxTextBytes) throw LibraryTextError::tooLong(action.requestText(), length, kMaxTextBytes);
    const std::size_t held = heldBytes(bytes, reported);
    // A reported 5 over the bytes "abc" and a zero finds 3 held and throws instead of returning a
    // shortened text.
    if (held < reported) throw LibraryTextError::pastItsEnd(action.requestText(), length, held);
    return {name, std::string(bytes, reported)};
}

void Wrapper::report(const ExecutionEvent& event) {
    if (observer_) observer_->on(event);
}

namespace {

// Counts the executor attempts on the stack, also while an exception passes.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int value() const { return depth_; }

private:
    int& depth_;
};

}  // namespace

std::int32_t Wrapper::observedInvoke(FunctionWrap& action) {
    const std::int64_t start = env_.monotonicNs();
    const std::int32_t code = action.invoke();
    const std::int64_t took = env_.monotonicNs() - start;
    // The trace text is built after the second clock reading, so making it does not count as call
    // time.
    report(Event::Attempt{action.traceText(), code, took});
    return code;
}

void Wrapper::execute(FunctionWrap& action) {
    DepthGuard depth(depth_);
    // The count includes this attempt: the one numbered kMaxDepth still runs, and the next is
    // refused before its library call.
    if (depth.value() > RecoveryDepthError::kMaxDepth) {
        report(Event::RecoveryStopped{RecoveryDepthError::kMaxDepth, action.traceText()});
        throw RecoveryDepthError(action.requestText());
    }
    const std::int32_t code = observer_ ? observedInvoke(action) : action.invoke();
    if (code == Fm::kSuccess) return;

    // Saved before it is overwritten, so a rule can tell a repeat: a first -10201 reconnects, and
    // a second in a row throws TcpError. With a 52 in between it is no repeat, and the rule
    // reconnects again.
    const std::int32_t previous = action.lastCode;
    action.lastCode = code;
    const std::string request = action.requestText();

    // Tested before the switch, so these codes get no recovery whatever the setting.
    if (Fm::isEKasaSpecific(code)) throw EKasaSpecificError(request, code);
    switch (code) {
        case Fm::kPpekkNotAnswering:
            if (!recovery_) throw InvalidResponseError(request, code);
            // A rule that returns has already seen its repeated call succeed, so there is nothing
            // left to judge here.
            startRule(action, code, previous);
            return;
        case Fm::kStateForbids:
            // The state is read through execute as well, so a failing read throws its own error in
            // place of this one.
            if (!recovery_) throw InvalidStateError(request, readState());
            stateRule(action, code, previous, request);
            return;
        case Fm::kTcpFailed:
            if (!recovery_) throw TcpError(request);
            reconnectRule(action, code, previous, request);
            return;
        case Fm::kPpekkSpecific:
            ppekErrorRule(request);
            return;
        default:
            throw InvalidResponseError(request, code);
    }
}

}  // namespace Zorv
