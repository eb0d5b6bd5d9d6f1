// SHA-256 against the standard's test vectors (FIPS 180-4 examples and the
// NIST byte-oriented vectors), whole and fed in pieces.

#include <gtest/gtest.h>

#include <string>

#include "util/Sha256.h"

TEST(Sha256, GivesTheStandardsVectors) {
    struct Row {
        // A std::string and not a C string, because the last row begins with a zero byte and needs
        // its length of 3 given.
        std::string message;
        const char* digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Lengths at the padding's edges: 55, 56 and 64 bytes.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string("\x00\xff\x80", 3), "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
    };
    for (const Row& row : rows) {
        // The label holds at most 20 characters and the length, so the row of a million bytes does
        // not flood a failure message.
        SCOPED_TRACE(row.message.substr(0, 20) + " (" + std::to_string(row.message.size()) + " bytes)");
        EXPECT_EQ(Zorv::sha256Hex(row.message), row.digest);
        // The same fed in uneven pieces.
        Zorv::Sha256 pieces;
        // The position moves by the old step before the next one is worked out: 1, 4, 13, 40, 24,
        // 73 and so on, between 1 and 97. The first four add up to 58, so the fifth crosses the
        // 64-byte block. The last piece is cut to what is left, and the empty message gets no
        // update at all.
        for (std::size_t at = 0, step = 1; at < row.message.size(); at += step, step = step * 3 % 97 + 1) {
            pieces.update(std::string_view(row.message).substr(at, step));
        }
        std::string hex;
        for (std::uint8_t b : pieces.digest()) {
            static constexpr char kHex[] = "0123456789abcdef";
            // The high half goes first, as in the expected text: a byte 0xE3 gives "e3".
            hex += kHex[b >> 4];
            hex += kHex[b & 0xF];
        }
        EXPECT_EQ(hex, row.digest);
    }
}
