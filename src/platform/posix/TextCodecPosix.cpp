#include <iconv.h>

#include <cerrno>

#include "platform/TextCodec.h"

namespace Zorv::Platform {

namespace {

constexpr const char* kAnsi = "WINDOWS-1250";

// Converts with iconv; an input sequence that cannot be converted is
// replaced by `replacement` and skipped, one byte at a time.
std::string convert(const char* to, const char* from, const std::string& in,
                    const std::string& replacement) {
    iconv_t cd = ::iconv_open(to, from);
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
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one byte of the input.
            out += replacement;
            ++src;
            --srcLeft;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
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
