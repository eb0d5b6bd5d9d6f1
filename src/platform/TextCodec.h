#pragma once
// Conversion between the narrow text of the wrapper layer and the
// interface library, which is Windows-1250 on every platform (the system's
// own Slovak texts are held as Windows-1250 bytes), and UTF-8 (what the
// window and the terminal show). Fixed at 1250 rather than the machine's
// ANSI code page, which on a western Windows (and under wine) is 1252 and
// would garble those texts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Zorv::Platform {

// Bytes that have no UTF-8 form (the five bytes 1250 leaves unassigned)
// become U+FFFD, never a control character; nothing is dropped silently.
std::string cp1250ToUtf8(const std::string& cp1250);
// Characters without a Windows-1250 byte become "?", one per character;
// so does each malformed UTF-8 sequence.
std::string utf8ToCp1250(const std::string& utf8);

// A character that has no Windows-1250 byte: its code point (U+FFFD for a
// malformed UTF-8 sequence) and its position, counted in characters from 1.
struct Unencodable {
    char32_t codePoint;
    std::size_t position;
};
// The first such character of `utf8`; nothing when utf8ToCp1250 would keep
// every character.
std::optional<Unencodable> firstUnencodable(std::string_view utf8);
// "U+0416" for a code point.
std::string codePointText(char32_t c);

// UTF-16 code units (little or big endian, no byte-order mark) as UTF-8.
// An unpaired surrogate and an odd last byte become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 as UTF-16 code units in bytes of the given order, no byte-order
// mark. A malformed sequence becomes U+FFFD.
std::string utf8ToUtf16(std::string_view utf8, bool bigEndian);

}  // namespace Zorv::Platform
