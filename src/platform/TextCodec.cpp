/*
 * Converts text between Windows-1250, UTF-8 and UTF-16 bytes, one code point at a time. Everything
 * that reads UTF-8 goes through nextUtf8, which turns malformed input into U+FFFD instead of
 * failing, and the conversions that produce UTF-8 write through appendUtf8, which expects a valid
 * code point. Both directions of the 1250 conversion use the one table kHigh: by index from byte
 * to character, by search from character to byte. Nothing is kept between calls.
 */
#include "platform/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace Zorv::Platform {

namespace {

// Windows-1250 bytes 0x80..0xFF as Unicode code points; 0 marks the five
// bytes the code page leaves unassigned. The same table on every platform,
// so the system's Slovak texts read alike whatever the machine's own ANSI
// code page is.
constexpr std::array<std::uint16_t, 128> kHigh = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr char32_t kReplacement = 0xFFFD;

// Does not check `c`: a surrogate or a value above 0x10FFFF would come out as malformed UTF-8, so
// callers replace such values first. U+20AC takes the three-byte form: 0xE0|2, 0x80|2, 0x80|0x2C,
// that is E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the UTF-8 character at `i`, moving `i` past it. A malformed or
// cut-short sequence gives U+FFFD and moves past its lead byte and the
// continuation bytes that belong to it.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t c = 0;
    // The smallest code point that needs the length the lead byte announces. A lower result is an
    // overlong form, such as E0 80 80 for U+0000, and is refused at the end.
    char32_t min = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 3, c = lead & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte, C0 or C1 (which could only begin overlong forms), or F5 and
        // above: only this byte is skipped.
        ++i;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < n; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
            // `j` rests on the byte that broke the sequence, so that byte is decoded next: E2 82
            // 41 gives one U+FFFD and then "A".
            i = j;
            return kReplacement;
        }
        c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    i = j;
    // `i` is already past the whole sequence, so an encoded surrogate such as ED A0 80 gives one
    // U+FFFD, not three.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

// The Windows-1250 byte of `c`, or 0 when it has none.
char cp1250ByteOf(char32_t c) {
    // Answered before the search, so that U+0000 never matches the zeros that mark unassigned
    // bytes. Its own result is 0 too, which is why callers also test `c` for 0.
    if (c < 0x80) return static_cast<char>(c);
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
        // U+010D stands at index 0x68, which gives the byte 0xE8.
        if (kHigh[k] == c) return static_cast<char>(0x80 + k);
    }
    return 0;
}

}  // namespace

std::string cp1250ToUtf8(const std::string& cp1250) {
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 2);
    for (char b : cp1250) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative, pass
        // the test below and be copied raw.
        const auto byte = static_cast<unsigned char>(b);
        if (byte < 0x80) {
            out += b;
        } else {
            const char32_t c = kHigh[byte - 0x80];
            appendUtf8(out, c ? c : kReplacement);
        }
    }
    return out;
}

std::string utf8ToCp1250(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextUtf8(utf8, i);
        const char byte = cp1250ByteOf(c);
        // A malformed sequence arrives here as U+FFFD, which is not in the table, and so becomes
        // "?" as well.
        out += byte || c == 0 ? byte : '?';
    }
    return out;
}

std::optional<Unencodable> firstUnencodable(std::string_view utf8) {
    std::size_t position = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // Counts characters, not bytes: for "a", U+20AC, U+0416 the answer is U+0416 at position
        // 3, although it starts at byte offset 4.
        ++position;
        const char32_t c = nextUtf8(utf8, i);
        if (c != 0 && cp1250ByteOf(c) == 0) return Unencodable{c, position};
    }
    return std::nullopt;
}

std::string codePointText(char32_t c) {
    char text[16];
    // At least four digits, more when needed. A 32-bit value has at most eight, so the text and
    // its terminator fit.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // Reads two bytes, so `at + 1` must be inside `bytes`; both uses below check that first.
    auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at + 1 < bytes.size()) {
        const char32_t u = unit(at);
        at += 2;
        if (u >= 0xD800 && u < 0xDC00 && at + 1 < bytes.size()) {
            const char32_t low = unit(at);
            // The second unit is consumed only when it completes the pair; otherwise it is read
            // again as a unit of its own. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            if (low >= 0xDC00 && low < 0xE000) {
                at += 2;
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        appendUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
    }
    if (at < bytes.size()) appendUtf8(out, kReplacement);
    return out;
}

std::string utf8ToUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    // An upper bound: no character, nor a U+FFFD for a single bad byte, takes more than two output
    // bytes per input byte.
    out.reserve(utf8.size() * 2);
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextUtf8(utf8, i);
        if (c < 0x10000) {
            unit(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00. nextUtf8 never returns a surrogate, so the branch above
            // cannot write half a pair.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace Zorv::Platform
