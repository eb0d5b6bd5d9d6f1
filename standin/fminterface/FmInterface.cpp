#include "fminterface/FmInterface.h"

#include <mutex>
#include <type_traits>

#include "platform/ExeFolder.h"
#include "config/Config.h"
#include "config/MyIni.h"
#include "fm/FmApi.h"
#include "fminterface/PpekkLink.h"
#include "fminterface/ResultObjects.h"

// The exports must match the seam's function types exactly.
#define ZORV_FM_X(name, Fn, Result, Params) \
    static_assert(std::is_same_v<decltype(&::name), Fn>, #name " differs from the seam");
ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X

namespace {

using Standin::Entry;
using Standin::Reply;
using Standin::Request;

// What zorvcfg.ini next to the executable says to the stand-in.
struct Settings {
    Standin::Limits limits{std::chrono::milliseconds(Standin::kDefaultTimeoutMs),
                           std::chrono::milliseconds(Standin::kDefaultTimeoutMs)};
    // [STANDIN] lengthSurplus: added to every length getResultObjectLength
    // gives, so that a test can show what a host does with a library that
    // misreports its texts. 0 unless a test writes it.
    std::int32_t lengthSurplus = 0;
};

struct State {
    std::mutex mutex;
    Standin::PpekkLink link;
    std::string lastHost;
    bool haveHost = false;
    // Taken from zorvcfg.ini when the connection was opened.
    Settings settings;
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

// Every entry point's opening: `body` runs on the state under its lock, one
// call at a time; once the state is gone it answers `gone` instead.
template <typename Result, typename Body>
Result withState(Result gone, Body&& body) {
    State* alive = state();
    if (!alive) return gone;
    std::lock_guard lock(alive->mutex);
    return body(*alive);
}

// Read for every new connection, so an edited file applies to the next one.
Settings readSettings() {
    Settings settings;
    const std::string folder = Zorv::Platform::exeFolder();
    if (folder.empty()) return settings;
    const MyIni ini = MyIni::readOnly(Zorv::Platform::pathInFolder(folder, "zorvcfg.ini"));
    const auto ms = [&](const char* key) {
        // The bound the programs hold these keys to (Zorv::Config).
        const std::int32_t v = ini.get("TCP", key, Standin::kDefaultTimeoutMs);
        return std::chrono::milliseconds(v > 0 && v <= Zorv::Config::kMaxWaitMs ? v : Standin::kDefaultTimeoutMs);
    };
    settings.limits.connect = ms("connTimeout");
    settings.limits.read = ms("readTimeout");
    settings.lengthSurplus = ini.get("STANDIN", "lengthSurplus", 0);
    return settings;
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

// The PPEKK's reply over the open connection; empty, and the connection
// closed, when there is none or it fails.
std::optional<Reply> call(State& s, const Request& request) {
    if (!s.link.isOpen()) return std::nullopt;
    auto reply = s.link.exchange(request, s.settings.limits);
    if (!reply) s.link.close();
    return reply;
}

std::int32_t codeOf(const std::optional<Reply>& reply) {
    return reply ? reply->code : Standin::kConnectionFailed;
}

}  // namespace

extern "C" {

std::int32_t ZORV_FM_CALL openFM(const char* host) {
    return withState(Standin::kUnreachable, [&](State& s) -> std::int32_t {
        s.link.close();
        s.lastHost = text(host);
        s.haveHost = true;
        s.settings = readSettings();
        if (!s.link.connect(s.lastHost, s.settings.limits)) return Standin::kUnreachable;
        const auto reply = s.link.exchange(Request{Entry::openFM, {s.lastHost}}, s.settings.limits);
        if (!reply) {
            s.link.close();
            return Standin::kUnreachable;
        }
        if (reply->code != Zorv::Fm::kSuccess) s.link.close();
        return reply->code;
    });
}

std::int32_t ZORV_FM_CALL closeFM() {
    return withState<std::int32_t>(Zorv::Fm::kSuccess, [](State& s) -> std::int32_t {
        if (s.link.isOpen()) {
            s.link.notify(Request{Entry::closeFM, {}}, s.settings.limits);
            s.link.close();
        }
        return Zorv::Fm::kSuccess;
    });
}

std::int32_t ZORV_FM_CALL clearDisplay(std::int32_t devNum, std::int32_t mode, const char* display) {
    return withState(Standin::kUnreachable, [&](State& s) -> std::int32_t {
        const Request request{Entry::clearDisplay, {devNum, mode, text(display)}};
        const auto limits = readSettings().limits;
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
    });
}

void* ZORV_FM_CALL createResultObject() {
    return withState<void*>(nullptr, [](State& s) { return s.results.create(); });
}

std::int32_t ZORV_FM_CALL getVariableResultObject(std::int32_t devNum, const char* name, void* handle) {
    return withState(Standin::kConnectionFailed, [&](State& s) -> std::int32_t {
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
    });
}

std::int32_t ZORV_FM_CALL getResultObjectLength(void* handle) {
    return withState<std::int32_t>(0, [&](State& s) -> std::int32_t {
        const std::string* object = s.results.find(handle);
        return object ? static_cast<std::int32_t>(object->size()) + s.settings.lengthSurplus : 0;
    });
}

const char* ZORV_FM_CALL getResultObjectString(void* handle) {
    return withState<const char*>("", [&](State& s) {
        const std::string* object = s.results.find(handle);
        return object ? object->c_str() : "";
    });
}

std::int32_t ZORV_FM_CALL destroyResultObject(void* handle) {
    return withState(Standin::kBadHandle,
                     [&](State& s) -> std::int32_t { return s.results.destroy(handle) ? Zorv::Fm::kSuccess : Standin::kBadHandle; });
}

std::int32_t ZORV_FM_CALL korektaBloku(std::int32_t devNum, const char* code) {
    return withState(Standin::kConnectionFailed, [&](State& s) -> std::int32_t {
        return codeOf(call(s, Request{Entry::korektaBloku, {devNum, text(code)}}));
    });
}

std::int32_t ZORV_FM_CALL paragonEnd(std::int32_t devNum, std::int32_t rowNum, std::int32_t flags) {
    return withState(Standin::kConnectionFailed, [&](State& s) -> std::int32_t {
        return codeOf(call(s, Request{Entry::paragonEnd, {devNum, rowNum, flags}}));
    });
}

std::int32_t ZORV_FM_CALL destroyParagon(std::int32_t devNum, std::int32_t rowNum, char* display) {
    return withState(Standin::kConnectionFailed, [&](State& s) -> std::int32_t {
        return codeOf(call(s, Request{Entry::destroyParagon, {devNum, rowNum, text(display)}}));
    });
}

}  // extern "C"
