#pragma once
// A scripted stand-in for the interface library's entry-point table. It
// records every call with its arguments and answers from per-entry queues
// of codes, falling back to a default per entry. Only one FakeFm may be
// alive at a time: C function pointers cannot carry a `this`.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fm/FmApi.h"

namespace Zorv::Testing {

struct FmCall {
    std::string entry;
    std::string args;  // the arguments joined by ","
};

class FakeFm {
public:
    FakeFm();
    ~FakeFm();
    FakeFm(const FakeFm&) = delete;
    FakeFm& operator=(const FakeFm&) = delete;

    FmApi api() const;

    // Codes answered by `entry`, in order, before its default applies.
    void script(const std::string& entry, std::initializer_list<std::int32_t> codes);
    void setDefault(const std::string& entry, std::int32_t code) { defaults_[entry] = code; }
    // Successive texts of a variable; the last one stays.
    void setVariable(const std::string& name, std::vector<std::string> texts);

    // Runs before each call is answered, with the entry's name.
    std::function<void(const std::string&)> onCall;
    bool nullResultObjects = false;
    // A library that misreports its texts: each length getResultObjectLength
    // gives is the text's plus this; getResultObjectString gives null.
    std::int32_t lengthSurplus = 0;
    bool nullTexts = false;

    std::vector<FmCall> calls;
    std::size_t count(const std::string& entry) const;
    std::vector<std::string> argsOf(const std::string& entry) const;
    std::vector<std::string> entries() const;

    std::size_t createdObjects = 0;
    std::size_t destroyedObjects = 0;
    std::size_t liveObjects() const { return live_.size(); }
    std::size_t unknownDestroys = 0;

    // The entry points, named and typed as in FmApi; api() points at C
    // thunks that call these on `current`.
#define ZORV_FM_X(name, Fn, Result, Params) Result name Params;
    ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X

    static FakeFm* current;

private:
    struct Result {
        std::string bytes;
    };
    // Records the call and answers from the entry's queue or default.
    std::int32_t answer(const std::string& entry, const std::string& args);

    std::map<std::string, std::deque<std::int32_t>> queues_;
    std::map<std::string, std::int32_t> defaults_;
    std::map<std::string, std::deque<std::string>> variables_;
    std::set<Result*> live_;
};

}  // namespace Zorv::Testing
