// The fuzz properties' own checks, written apart from the code they judge.

#include <cstdio>
#include <cstdlib>

#include "Properties.h"

namespace Zorv::Fuzz {

namespace {

// Built at the first call, so a handler can be set even while other files' statics are being
// initialised. It starts empty, and fail() tests for that.
FailureHandler& handler() {
    static FailureHandler h;
    return h;
}

// A recursive-descent reader of RFC 8259 JSON over bytes already known to
// be valid UTF-8.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : s_(text) {}

    // Blanks may stand on either side of the object, but any other byte left over fails the text:
    // "{} {}" is refused.
    bool oneObject() {
        blanks();
        if (!object(0)) return false;
        blanks();
        return at_ == s_.size();
    }

private:
    // Bounds the recursion. The outermost object has depth 0 and each container inside another
    // adds one, so 65 nested levels pass and the 66th is refused.
    static constexpr int kMaxDepth = 64;

    bool more() const { return at_ < s_.size(); }
    // Does not check the end itself: callers must have seen more() return true.
    char peek() const { return s_[at_]; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    bool take(char c) {
        if (!more() || peek() != c) return false;
        ++at_;
        return true;
    }
    bool word(std::string_view w) {
        // substr() cuts w's length down to what is left, so a text ending in "tr" compares unequal
        // instead of being read past its end.
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool value(int depth) {
        blanks();
        if (!more()) return false;
        switch (peek()) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            // Any other byte comes here too; number() refuses it because it finds no digit.
            default: return number();
        }
    }
    bool object(int depth) {
        if (depth > kMaxDepth || !take('{')) return false;
        blanks();
        if (take('}')) return true;
        for (;;) {
            blanks();
            if (!string()) return false;
            blanks();
            if (!take(':') || !value(depth)) return false;
            blanks();
            if (take('}')) return true;
            // After a comma the loop insists on another key, so {"a":1,} is refused.
            if (!take(',')) return false;
        }
    }
    bool array(int depth) {
        if (depth > kMaxDepth || !take('[')) return false;
        blanks();
        if (take(']')) return true;
        for (;;) {
            if (!value(depth)) return false;
            blanks();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }
    static bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    bool string() {
        if (!take('"')) return false;
        while (more()) {
            // Unsigned, because where char is signed the bytes from 0x80 up would be negative and
            // fail the control character test below.
            const auto c = static_cast<unsigned char>(s_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (!more()) return false;
            const char e = s_[at_++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i) {
                    if (!more() || !hex(s_[at_++])) return false;
                }
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool digits() {
        const std::size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9') ++at_;
        return at_ > start;
    }
    bool number() {
        take('-');
        if (take('0')) {
            // A leading zero must be the whole integer part: "0", "-0" and "0.5" pass, "01" does
            // not.
            if (more() && peek() >= '0' && peek() <= '9') return false;
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (more() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            // Takes one sign at most: in "1e+-5" the plus is taken and digits() then stops at the
            // minus.
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

}  // namespace

// An empty handler brings the default, print and abort, back.
void setFailureHandler(FailureHandler h) { handler() = std::move(h); }

void fail(const std::string& what) {
    if (handler()) {
        // If the handler returns, so does fail(), and the property runs on: one input may report
        // several failures.
        handler()(what);
        return;
    }
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
}

// Rebuilds each character from its lead byte and n continuation bytes, six bits at a time. E2 82
// AC gives 0x02, then 0x82, then 0x20AC.
bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The lead byte counts among those left, so n + 1 are needed; this keeps s[i + k] inside
        // the text.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Lead bytes alone let these through: E0 80 80 gives 0 (overlong), ED A0 80 gives 0xD800
        // (a surrogate), F4 90 80 80 gives 0x110000.
        if ((n == 2 && c < 0x800) || (n == 3 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

// The UTF-8 check is needed as well, since the reader passes bytes from 0x80 up inside strings
// unexamined.
bool isOneJsonObject(std::string_view text) { return isValidUtf8(text) && JsonReader(text).oneObject(); }

}  // namespace Zorv::Fuzz
