/*
 * Converts UTF-8 to code page 1250 through the Windows API, in two steps by way of UTF-16, to give
 * tests a reference result.
 */
#include "support/ReferenceCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace Zorv::Testing {

std::string referenceUtf8To1250(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    BOOL lossy = FALSE;
    const int m = ::WideCharToMultiByte(1250, 0, wide.data(), n, nullptr, 0, nullptr, &lossy);
    std::string out(static_cast<std::size_t>(m), '\0');
    ::WideCharToMultiByte(1250, 0, wide.data(), n, out.data(), m, nullptr, &lossy);
    // A letter code page 1250 lacks sets lossy and fails the calling test, showing the input.
    EXPECT_FALSE(lossy) << utf8;
    return out;
}

}  // namespace Zorv::Testing
