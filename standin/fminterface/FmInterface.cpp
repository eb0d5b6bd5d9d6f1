#include "fminterface/FmInterface.h"

#include <mutex>
#include <type_traits>

#include "platform/ExeFolder.h"
#include "config/Config.h"
#include "config/MyIni.h"
#include "fm/FmApi.h"
#include "fminterface/PpekkLink.h"
#include "fminterface/ResultObjects.h"
#include "platform/Platform.h"

// The exports must match the seam's function types exactly.
#define ZORV_FM_X(name, Fn, Result, Params) \
    static_assert(std::is_same_v<decltype(&::name), Fn>, #name " differs from the seam");
ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X

namespace {

using Standin::Entry;
using Standin::Reply;
using Standin::Request;

struct State {
    std::mutex mutex;
    Standin::PpekkLink link;
    std::string lastHost;
    bool haveHost = false;
    // Taken from zorvcfg.ini when the connection was opened.
    Standin::Limits limits{std::chrono::milliseconds(Standin::kDefaultTimeoutMs),
                           std::chrono::milliseconds(Standin::kDefaultTimeoutMs)};
    Standin::ResultObjects results;
};

// Set when the state has been torn down at process exit. A host may still
// call in from its own exit handlers (a wrapper closing the connection),
// which then find no state and answer as if nothing were open.
bool stateGone = false;

struct StateHolder {
    State state;
    ~StateHolder() { stateGone = true; }
};

State* state() {
    static StateHolder holder;
    return stateGone ? nullptr : &holder.state;
}

// Read for every new connection, so an edited file applies to the next one.
Standin::Limits readLimits() {
    Standin::Limits limits{std::chrono::milliseconds(Standin::kDefaultTimeoutMs),
                           std::chrono::milliseconds(Standin::kDefaultTimeoutMs)};
    const std::string folder = Zorv::Platform::exeFolder();
    if (folder.empty()) return limits;
    const MyIni ini = MyIni::readOnly(Zorv::Platform::pathInFolder(folder, "zorvcfg.ini"));
    const auto ms = [&](const char* key) {
        // The bound the programs hold these keys to (Zorv::Config).
        const std::int32_t v = ini.get("TCP", key, Standin::kDefaultTimeoutMs);
        return std::chrono::milliseconds(v > 0 && v <= Zorv::Config::kMaxWaitMs ? v : Standin::kDefaultTimeoutMs);
    };
    limits.connect = ms("connTimeout");
    limits.read = ms("readTimeout");
    return limits;
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// The PPEKK's reply over the open connection; empty, and the connection
// closed, when there is none or it fails.
std::optional<Reply> call(State& s, const Request& request) {
    if (!s.link.isOpen()) return std::nullopt;
    auto reply = s.link.exchange(request, s.limits);
    if (!reply) s.link.close();
    return reply;
}

std::int32_t codeOf(const std::optional<Reply>& reply) {
    return reply ? reply->code : Standin::kConnectionFailed;
}

}  // namespace

extern "C" {

std::int32_t FMI_CALL openFM(const char* host) {
    State* alive = state();
    if (!alive) return Standin::kUnreachable;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    s.link.close();
    s.lastHost = text(host);
    s.haveHost = true;
    s.limits = readLimits();
    if (!s.link.connect(s.lastHost, s.limits)) return Standin::kUnreachable;
    const auto reply = s.link.exchange(Request{Entry::openFM, {s.lastHost}}, s.limits);
    if (!reply) {
        s.link.close();
        return Standin::kUnreachable;
    }
    if (reply->code != Zorv::Fm::kSuccess) s.link.close();
    return reply->code;
}

std::int32_t FMI_CALL closeFM() {
    State* alive = state();
    if (!alive) return Zorv::Fm::kSuccess;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    if (s.link.isOpen()) {
        s.link.notify(Request{Entry::closeFM, {}}, s.limits);
        s.link.close();
    }
    return Zorv::Fm::kSuccess;
}

std::int32_t FMI_CALL clearDisplay(std::int32_t devNum, std::int32_t mode, const char* display) {
    State* alive = state();
    if (!alive) return Standin::kUnreachable;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    const Request request{Entry::clearDisplay, {devNum, mode, text(display)}};
    const auto limits = readLimits();
    if (s.link.isOpen()) {
        if (const auto reply = s.link.exchange(request, limits)) return reply->code;
        s.link.close();
    }
    if (!s.haveHost) return Standin::kUnreachable;
    // A probe: the PPEKK may just be starting, and no connection is open.
    Standin::PpekkLink probe;
    if (!probe.connect(s.lastHost, limits)) return Standin::kUnreachable;
    const auto reply = probe.exchange(request, limits);
    return reply ? reply->code : Standin::kUnreachable;
}

void* FMI_CALL createResultObject() {
    State* alive = state();
    if (!alive) return nullptr;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    return s.results.create();
}

std::int32_t FMI_CALL getVariableResultObject(std::int32_t devNum, const char* name, void* handle) {
    State* alive = state();
    if (!alive) return Standin::kConnectionFailed;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    std::string* object = s.results.find(handle);
    if (!object) return Standin::kBadHandle;
    object->clear();
    const auto reply = call(s, Request{Entry::getVariableResultObject, {devNum, text(name)}});
    if (!reply) return Standin::kConnectionFailed;
    if (reply->code != Zorv::Fm::kSuccess) return reply->code;
    if (!reply->payload) {
        // A successful read must carry the value: the reply is malformed.
        s.link.close();
        return Standin::kConnectionFailed;
    }
    *object = *reply->payload;
    return Zorv::Fm::kSuccess;
}

std::int32_t FMI_CALL getResultObjectLength(void* handle) {
    State* alive = state();
    if (!alive) return 0;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    const std::string* object = s.results.find(handle);
    return object ? static_cast<std::int32_t>(object->size()) : 0;
}

const char* FMI_CALL getResultObjectString(void* handle) {
    State* alive = state();
    if (!alive) return "";
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    const std::string* object = s.results.find(handle);
    return object ? object->c_str() : "";
}

std::int32_t FMI_CALL destroyResultObject(void* handle) {
    State* alive = state();
    if (!alive) return Standin::kBadHandle;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    if (!s.results.destroy(handle)) return Standin::kBadHandle;
    return Zorv::Fm::kSuccess;
}

std::int32_t FMI_CALL korektaBloku(std::int32_t devNum, const char* code) {
    State* alive = state();
    if (!alive) return Standin::kConnectionFailed;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    return codeOf(call(s, Request{Entry::korektaBloku, {devNum, text(code)}}));
}

std::int32_t FMI_CALL paragonEnd(std::int32_t devNum, std::int32_t rowNum, std::int32_t flags) {
    State* alive = state();
    if (!alive) return Standin::kConnectionFailed;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    return codeOf(call(s, Request{Entry::paragonEnd, {devNum, rowNum, flags}}));
}

std::int32_t FMI_CALL destroyParagon(std::int32_t devNum, std::int32_t rowNum, char* display) {
    State* alive = state();
    if (!alive) return Standin::kConnectionFailed;
    State& s = *alive;
    std::lock_guard lock(s.mutex);
    return codeOf(call(s, Request{Entry::destroyParagon, {devNum, rowNum, text(display)}}));
}

}  // extern "C"
