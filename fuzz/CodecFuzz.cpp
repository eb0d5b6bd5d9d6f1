// The Windows-1250 codec, both ways, and UTF-16.

#include <string>

#include "Properties.h"
#include "platform/TextCodec.h"

namespace Zorv::Fuzz {

namespace {

// The five bytes Windows-1250 leaves unassigned.
bool isUnassigned(unsigned char b) { return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98; }

}  // namespace

void codecRoundTrip(std::string_view input) {
    using namespace Platform;
    const std::string bytes(input);

    // Any bytes as Windows-1250: valid UTF-8, and back the same bytes but
    // the unassigned ones, which come back as "?".
    const std::string utf8 = cp1250ToUtf8(bytes);
    if (!isValidUtf8(utf8)) fail("codec: cp1250ToUtf8 made invalid UTF-8");
    std::string expected = bytes;
    for (char& c : expected) {
        if (isUnassigned(static_cast<unsigned char>(c))) c = '?';
    }
    if (utf8ToCp1250(utf8) != expected) fail("codec: 1250 -> UTF-8 -> 1250 changed the text");

    // The same bytes as UTF-8: where every character has a 1250 byte, to
    // 1250 and back gives them unchanged; else "?" stands for each one
    // that has none, the first where firstUnencodable says.
    const auto bad = firstUnencodable(input);
    const std::string narrow = utf8ToCp1250(bytes);
    if (!bad) {
        if (!isValidUtf8(input)) fail("codec: firstUnencodable passed invalid UTF-8");
        if (cp1250ToUtf8(narrow) != bytes) fail("codec: UTF-8 -> 1250 -> UTF-8 changed a representable text");
    } else if (bad->position == 0 || bad->position > narrow.size() || narrow[bad->position - 1] != '?') {
        fail("codec: the first unencodable character is not where a \"?\" stands");
    }

    // UTF-16 in either byte order.
    for (const bool bigEndian : {false, true}) {
        const std::string fromUtf16 = utf16ToUtf8(input, bigEndian);
        if (!isValidUtf8(fromUtf16)) fail("codec: utf16ToUtf8 made invalid UTF-8");
        if (isValidUtf8(input) && utf16ToUtf8(utf8ToUtf16(input, bigEndian), bigEndian) != bytes) {
            fail("codec: UTF-8 -> UTF-16 -> UTF-8 changed the text");
        }
        if (!firstUnencodable(fromUtf16) && cp1250ToUtf8(utf8ToCp1250(fromUtf16)) != fromUtf16) {
            fail("codec: UTF-16 -> 1250 -> UTF-16 changed a representable text");
        }
    }
}

}  // namespace Zorv::Fuzz
