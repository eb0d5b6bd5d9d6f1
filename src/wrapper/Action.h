#pragma once
// A named, prepared call into the interface library with bound arguments.
// Actions live on the stack of the operation that made them and go through
// Wrapper::execute, which judges the response code. Reference arguments
// bind to fields that live elsewhere and are read at every call and text.

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>

namespace Zorv {

class FunctionWrap {
public:
    explicit FunctionWrap(const char* requestName) : name(requestName), lastCode(0) {}
    FunctionWrap(const FunctionWrap&) = delete;
    FunctionWrap& operator=(const FunctionWrap&) = delete;

    // Calls the library with the bound arguments; the code comes back unchanged.
    virtual std::int32_t invoke() = 0;
    // The bound arguments joined by ",", no spaces or quotes.
    virtual std::string argumentsText() = 0;
    // The same with each result-object handle written as "H": a pointer
    // value tells a reader of a trace nothing and differs at every run.
    virtual std::string argumentsTraceText() = 0;
    // name "(" argumentsText() ")"
    std::string requestText();
    // name "(" argumentsTraceText() ")"
    std::string traceText();

    const char* name;
    // The last non-zero response code; 0 for a fresh action.
    std::int32_t lastCode;

protected:
    ~FunctionWrap() = default;
};

namespace detail {

// 16-bit values are widened with their sign; everything else passes as is.
template <typename T>
decltype(auto) widen(T& v) {
    if constexpr (std::is_same_v<std::remove_cvref_t<T>, short>) {
        return static_cast<std::int32_t>(v);
    } else {
        return (v);
    }
}

// Appends one argument's text. Numbers and texts without a stream: the
// trace and the journal build these texts on every call.
template <typename T>
void appendArgument(std::string& out, const T& v, bool handleValues) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, short> || std::is_same_v<V, int>) {
        out += std::to_string(static_cast<int>(v));
    } else if constexpr (std::is_same_v<V, void*>) {
        if (handleValues) {
            std::ostringstream text;
            text << static_cast<const void*>(v);
            out += text.str();
        } else {
            out += 'H';
        }
    } else if constexpr (std::is_pointer_v<V>) {
        if (v) out += v;  // a text; a null one writes nothing
    } else {
        std::ostringstream text;
        text << v;
        out += text.str();
    }
}

}  // namespace detail

template <typename... Args>
class Action final : public FunctionWrap {
public:
    template <typename Fn>
    Action(const char* requestName, Fn fn, Args... args)
        : FunctionWrap(requestName), target(fn), arguments(args...) {}

    std::int32_t invoke() override {
        return std::apply([this](auto&... a) { return target(detail::widen(a)...); },
                          arguments);
    }

    std::string argumentsText() override { return joined(true); }
    std::string argumentsTraceText() override { return joined(false); }

    std::function<std::int32_t(std::conditional_t<std::is_same_v<std::remove_cvref_t<Args>, short>,
                                                  std::int32_t, Args>...)>
        target;
    std::tuple<Args...> arguments;

private:
    std::string joined(bool handleValues) {
        std::string out;
        bool first = true;
        std::apply(
            [&](auto&... a) {
                ((out += (first ? "" : ","), detail::appendArgument(out, a, handleValues), first = false), ...);
            },
            arguments);
        return out;
    }
};

}  // namespace Zorv
