#pragma once
// Conversion between the narrow text of the wrapper layer and the
// interface library, which is Windows-1250 on every platform (the system's
// own Slovak texts are held as Windows-1250 bytes), and UTF-8 (what the
// window and the terminal show). Fixed at 1250 rather than the machine's
// ANSI code page, which on a western Windows (and under wine) is 1252 and
// would garble those texts.

#include <string>
#include <string_view>

namespace Zorv::Platform {

// Bytes that have no UTF-8 form (the five bytes 1250 leaves unassigned)
// become U+FFFD, never a control character; nothing is dropped silently.
std::string ansiToUtf8(const std::string& ansi);
// Characters without a Windows-1250 byte become "?", one per character;
// so does each malformed UTF-8 sequence.
std::string utf8ToAnsi(const std::string& utf8);

// UTF-16 code units (little or big endian, no byte-order mark) as UTF-8.
// An unpaired surrogate and an odd last byte become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace Zorv::Platform
