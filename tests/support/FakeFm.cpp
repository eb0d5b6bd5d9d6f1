/*
 * Calls made through the table from api() land in C thunks, which pass them to the FakeFm that
 * current points at. Most members turn their arguments into text and go through answer, which
 * records the call, runs onCall and picks a code from the entry's queue or default. Creating,
 * measuring, reading and destroying a result object only record the call, so script, setDefault
 * and onCall have no effect on them. The live_ set owns the result objects and decides whether a
 * handle is known.
 */
#include "support/FakeFm.h"

#include <gtest/gtest.h>

namespace Zorv::Testing {

// Null while no FakeFm is alive, so a table from api() may be called only during its FakeFm's
// lifetime.
FakeFm* FakeFm::current = nullptr;

namespace {

// Empty parts keep their comma: {"1", ""} becomes "1,", so the number of arguments stays visible.
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out += ',';
        out += p;
        first = false;
    }
    return out;
}

std::string s(std::int32_t v) { return std::to_string(v); }
// A null pointer is recorded differently from an empty text, so tests can tell the two apart.
std::string s(const char* t) { return t ? t : "<null>"; }

// A C entry point that forwards to the FakeFm member `Member` of `current`.
template <auto Member>
struct Thunk;

// The result and parameter types are deduced from the member pointer, so each thunk gets the
// signature of its member.
template <typename Result, typename... Params, Result (FakeFm::*Member)(Params...)>
struct Thunk<Member> {
    static Result ZORV_FM_CALL call(Params... args) { return (FakeFm::current->*Member)(args...); }
};

}  // namespace

FakeFm::FakeFm() {
    EXPECT_EQ(current, nullptr) << "only one FakeFm may be alive";
    current = this;
}

FakeFm::~FakeFm() {
    // Frees what the code under test did not destroy; a test that cares about such leftovers must
    // check liveObjects() before this.
    for (Result* r : live_) delete r;
    current = nullptr;
}

FmApi FakeFm::api() const {
    FmApi a;
// Expands once per entry point, so the table and the members follow the same list.
#define ZORV_FM_X(name, Fn, Result, Params) a.name = &Thunk<&FakeFm::name>::call;
    ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X
    return a;
}

void FakeFm::script(const std::string& entry, std::initializer_list<std::int32_t> codes) {
    auto& q = queues_[entry];
    // Appends, so codes scripted earlier are still answered first.
    q.insert(q.end(), codes.begin(), codes.end());
}

void FakeFm::setVariable(const std::string& name, std::vector<std::string> texts) {
    // Replaces the earlier texts, unlike script. With an empty list the variable reads as -3, like
    // one never set.
    variables_[name] = std::deque<std::string>(texts.begin(), texts.end());
}

std::size_t FakeFm::count(const std::string& entry) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.entry == entry;
    return n;
}

std::vector<std::string> FakeFm::argsOf(const std::string& entry) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.entry == entry) out.push_back(c.args);
    return out;
}

std::vector<std::string> FakeFm::entries() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.entry);
    return out;
}

std::int32_t FakeFm::answer(const std::string& entry, const std::string& args) {
    calls.push_back({entry, args});
    // Runs after the call is recorded and before the queue is looked up, so the callback finds
    // this call in calls and can still script its answer.
    if (onCall) onCall(entry);
    auto q = queues_.find(entry);
    if (q != queues_.end() && !q->second.empty()) {
        // With codes {253} and a default of 5, the first call answers 253 and later ones 5; with
        // no default they answer 0.
        std::int32_t code = q->second.front();
        q->second.pop_front();
        return code;
    }
    auto d = defaults_.find(entry);
    return d == defaults_.end() ? 0 : d->second;
}

std::int32_t FakeFm::openFM(const char* host) { return answer("openFM", s(host)); }

std::int32_t FakeFm::closeFM() { return answer("closeFM", ""); }

std::int32_t FakeFm::clearDisplay(std::int32_t devNum, std::int32_t mode, const char* text) {
    return answer("clearDisplay", join({s(devNum), s(mode), s(text)}));
}

void* FakeFm::createResultObject() {
    calls.push_back({"createResultObject", ""});
    // A refused creation is recorded in calls but not counted in createdObjects.
    if (nullResultObjects) return nullptr;
    auto* r = new Result;
    live_.insert(r);
    ++createdObjects;
    return r;
}

std::int32_t FakeFm::getVariableResultObject(std::int32_t devNum, const char* name, void* handle) {
    std::int32_t code = answer("getVariableResultObject", join({s(devNum), s(name)}));
    // A scripted failure ends the call here: the result object keeps its bytes and no text of the
    // variable is used up.
    if (code != 0) return code;
    auto* r = static_cast<Result*>(handle);
    // The handle is looked up by address before it is followed, so an unknown or destroyed one
    // gives -2 instead of a bad access.
    if (!live_.count(r)) return -2;
    auto v = variables_.find(name ? name : "");
    if (v == variables_.end() || v->second.empty()) return -3;
    r->bytes = v->second.front();
    // With texts "a" and "b", successive reads give "a", "b", "b".
    if (v->second.size() > 1) v->second.pop_front();
    return 0;
}

std::int32_t FakeFm::getResultObjectLength(void* handle) {
    calls.push_back({"getResultObjectLength", ""});
    auto* r = static_cast<Result*>(handle);
    // A live 5-byte text with a surplus of 2 is reported as 7; an unknown handle gives 0 whatever
    // the surplus.
    return live_.count(r) ? static_cast<std::int32_t>(r->bytes.size()) + lengthSurplus : 0;
}

const char* FakeFm::getResultObjectString(void* handle) {
    calls.push_back({"getResultObjectString", ""});
    auto* r = static_cast<Result*>(handle);
    if (nullTexts) return nullptr;
    return live_.count(r) ? r->bytes.data() : "";
}

std::int32_t FakeFm::destroyResultObject(void* handle) {
    calls.push_back({"destroyResultObject", ""});
    auto* r = static_cast<Result*>(handle);
    // Leaves the set before the delete, so a second destroy of the same handle is counted in
    // unknownDestroys and frees nothing.
    if (!live_.erase(r)) {
        ++unknownDestroys;
        return -2;
    }
    delete r;
    ++destroyedObjects;
    return 0;
}

std::int32_t FakeFm::korektaBloku(std::int32_t devNum, const char* code) {
    return answer("korektaBloku", join({s(devNum), s(code)}));
}

std::int32_t FakeFm::paragonEnd(std::int32_t devNum, std::int32_t rowNum, std::int32_t flags) {
    return answer("paragonEnd", join({s(devNum), s(rowNum), s(flags)}));
}

std::int32_t FakeFm::destroyParagon(std::int32_t devNum, std::int32_t rowNum, char* text) {
    return answer("destroyParagon", join({s(devNum), s(rowNum), s(text)}));
}

}  // namespace Zorv::Testing
