/*
 * Converts text with iconv in a single call and fails the test if that call reports an error.
 */
#include "support/ReferenceCodec.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace Zorv::Testing {

std::string referenceUtf8To1250(const std::string& utf8) {
    iconv_t cd = iconv_open("WINDOWS-1250", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<std::size_t>(-1)) << utf8;
    // Drops the unwritten tail: "ą" is 2 bytes, the buffer 4, and 3 left over keep 1.
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace Zorv::Testing
