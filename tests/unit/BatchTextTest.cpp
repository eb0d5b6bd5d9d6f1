// The start batch's fixed text, and where it lives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppekk/Launcher.h"

using namespace Zorv;

namespace {

// Splits at CRLF and keeps empty pieces: "\r\nab" gives "" and "ab". The text after the last CRLF
// is a piece too, even when empty.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        out.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    out.push_back(text.substr(start));
    return out;
}

}  // namespace

TEST(BatchText, BytesAndLineLengths) {
    const std::string& text = startBatchText();
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    EXPECT_EQ(text.substr(text.size() - 9), "exit /B 1");
    EXPECT_EQ(text.find('\n', text.size() - 9), std::string::npos);
    // Lengths without the CRLF, by index from 0. The -1 at index 14 leaves that line's length
    // open; only its "REM " start is checked below.
    const int lengths[] = {0,  9,  3,  6,  62, 62, 62, 62, 62, 62, 62, 6,  0,  42, -1, 0,  17, 0,
                           44, 6,  62, 6,  38, 6,  62, 62, 62, 62, 62, 62, 62, 6,  9,  3,  59, 43,
                           59, 8,  8,  9,  5,  9,  1,  0,  45, 45, 0,  18, 0,  38, 20, 9};
    std::vector<std::string> got = lines(text);
    ASSERT_EQ(got.size(), std::size(lengths));
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (lengths[i] >= 0) {
            EXPECT_EQ(got[i].size(), static_cast<std::size_t>(lengths[i])) << i;
        }
        // A CR or LF still inside a piece would be a line end that is not a full CRLF.
        EXPECT_EQ(got[i].find_first_of("\r\n"), std::string::npos) << i;
    }
    EXPECT_EQ(got[14].substr(0, 4), "REM ");
    EXPECT_EQ(got[16], "set path_ppekk=%1");
    EXPECT_EQ(got[18], "if NOT EXIST %path_ppekk%\\EKasaPPEKK_2.bat (");
    EXPECT_EQ(got[49], "start \"DODOVIDO\" /MIN EKasaPPEKK_2.bat");
    EXPECT_EQ(got[41], "exit /B 2");
    // Read as unsigned char, since a signed char of 0x80 or more is negative and would pass the
    // comparison.
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
}
