#include "support/FakeFm.h"

#include <gtest/gtest.h>

namespace Zorv::Testing {

FakeFm* FakeFm::current = nullptr;

namespace {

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
std::string s(const char* t) { return t ? t : "<null>"; }

extern "C" {
std::int32_t fakeOpen(const char* host) { return FakeFm::current->answer("openFM", s(host)); }
std::int32_t fakeClose() { return FakeFm::current->answer("closeFM", ""); }
std::int32_t fakeClear(std::int32_t dev, std::int32_t mode, const char* text) {
    return FakeFm::current->answer("clearDisplay", join({s(dev), s(mode), s(text)}));
}
void* fakeCreate() { return FakeFm::current->create(); }
std::int32_t fakeGetVar(std::int32_t dev, const char* name, void* handle) {
    return FakeFm::current->getVariable(dev, name, handle);
}
std::int32_t fakeLength(void* handle) { return FakeFm::current->length(handle); }
const char* fakeText(void* handle) { return FakeFm::current->text(handle); }
std::int32_t fakeDestroy(void* handle) { return FakeFm::current->destroy(handle); }
std::int32_t fakeKorekta(std::int32_t dev, const char* code) {
    return FakeFm::current->answer("korektaBloku", join({s(dev), s(code)}));
}
std::int32_t fakeParagonEnd(std::int32_t dev, std::int32_t row, std::int32_t flags) {
    return FakeFm::current->answer("paragonEnd", join({s(dev), s(row), s(flags)}));
}
std::int32_t fakeDestroyParagon(std::int32_t dev, std::int32_t row, char* text) {
    return FakeFm::current->answer("destroyParagon", join({s(dev), s(row), s(text)}));
}
}

}  // namespace

FakeFm::FakeFm() {
    EXPECT_EQ(current, nullptr) << "only one FakeFm may be alive";
    current = this;
}

FakeFm::~FakeFm() {
    for (Result* r : live_) delete r;
    current = nullptr;
}

FmApi FakeFm::api() const {
    FmApi a;
    a.openFM = fakeOpen;
    a.closeFM = fakeClose;
    a.clearDisplay = fakeClear;
    a.createResultObject = fakeCreate;
    a.getVariableResultObject = fakeGetVar;
    a.getResultObjectLength = fakeLength;
    a.getResultObjectString = fakeText;
    a.destroyResultObject = fakeDestroy;
    a.korektaBloku = fakeKorekta;
    a.paragonEnd = fakeParagonEnd;
    a.destroyParagon = fakeDestroyParagon;
    return a;
}

void FakeFm::script(const std::string& entry, std::initializer_list<std::int32_t> codes) {
    auto& q = queues_[entry];
    q.insert(q.end(), codes.begin(), codes.end());
}

void FakeFm::setVariable(const std::string& name, std::vector<std::string> texts) {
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
    if (onCall) onCall(entry);
    auto q = queues_.find(entry);
    if (q != queues_.end() && !q->second.empty()) {
        std::int32_t code = q->second.front();
        q->second.pop_front();
        return code;
    }
    auto d = defaults_.find(entry);
    return d == defaults_.end() ? 0 : d->second;
}

void* FakeFm::create() {
    calls.push_back({"createResultObject", ""});
    if (nullResultObjects) return nullptr;
    auto* r = new Result;
    live_.insert(r);
    ++createdObjects;
    return r;
}

std::int32_t FakeFm::getVariable(std::int32_t devNum, const char* name, void* handle) {
    std::int32_t code = answer("getVariableResultObject", join({s(devNum), s(name)}));
    if (code != 0) return code;
    auto* r = static_cast<Result*>(handle);
    if (!live_.count(r)) return -2;
    auto v = variables_.find(name ? name : "");
    if (v == variables_.end() || v->second.empty()) return -3;
    r->bytes = v->second.front();
    if (v->second.size() > 1) v->second.pop_front();
    return 0;
}

std::int32_t FakeFm::length(void* handle) {
    calls.push_back({"getResultObjectLength", ""});
    auto* r = static_cast<Result*>(handle);
    return live_.count(r) ? static_cast<std::int32_t>(r->bytes.size()) : 0;
}

const char* FakeFm::text(void* handle) {
    calls.push_back({"getResultObjectString", ""});
    auto* r = static_cast<Result*>(handle);
    return live_.count(r) ? r->bytes.data() : "";
}

std::int32_t FakeFm::destroy(void* handle) {
    calls.push_back({"destroyResultObject", ""});
    auto* r = static_cast<Result*>(handle);
    if (!live_.erase(r)) {
        ++unknownDestroys;
        return -2;
    }
    delete r;
    ++destroyedObjects;
    return 0;
}

}  // namespace Zorv::Testing
