/*
 * Converts text between Windows-1250 and UTF-8 with iconv. Both public functions go through
 * convert, which works in pieces of 256 bytes and puts a replacement where a character cannot be
 * converted, so bad input never stops a conversion.
 */
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/TextCodec.h"

namespace Zorv::Platform {

namespace {

constexpr const char* kAnsi = "WINDOWS-1250";

// Bytes of the UTF-8 character at `p` (1 for a malformed one).
std::size_t utf8Length(const char* p, std::size_t left) {
    const auto lead = static_cast<unsigned char>(p[0]);
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if (n > left) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        // A broken character counts as its first byte only: for C3 41 the result is 1, so the "A"
        // after it is kept.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Converts with iconv; an input character that cannot be converted is
// replaced by `replacement` and skipped.
std::string convert(const char* to, const char* from, const std::string& in,
                    const std::string& replacement) {
    const bool fromUtf8 = std::string(from) == "UTF-8";
    iconv_t cd = ::iconv_open(to, from);
    // Without a converter the input comes back unconverted; callers get no sign of it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full, not the input bad: iconv has moved src past what it converted,
            // so the next round goes on from there.
            if (errno == E2BIG) continue;
            // EILSEQ: skip one character; EINVAL: the input ends inside one.
            const std::size_t skip =
                errno == EINVAL ? srcLeft : fromUtf8 ? utf8Length(src, srcLeft) : 1;
            // Appended as it is, so the caller must pass it in the target encoding.
            out += replacement;
            src += skip;
            srcLeft -= skip;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A last call without input flushes what iconv may still hold back.
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    ::iconv_close(cd);
    return out;
}

}  // namespace

std::string ansiToUtf8(const std::string& ansi) {
    return convert("UTF-8", kAnsi, ansi, "\xEF\xBF\xBD");
}

std::string utf8ToAnsi(const std::string& utf8) { return convert(kAnsi, "UTF-8", utf8, "?"); }

}  // namespace Zorv::Platform
