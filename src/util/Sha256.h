#pragma once
// SHA-256 (FIPS 180-4), for the support report's file hashes: small, on
// every platform, no library of the system's or of a third party.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorv {

class Sha256 {
public:
    Sha256();
    // Adds bytes; any number of calls.
    void update(std::string_view bytes);
    // The digest of everything added; the object is spent.
    std::array<std::uint8_t, 32> digest();

private:
    void block(const std::uint8_t* data);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

// The digest of `bytes` in lower-case hexadecimal, 64 digits, as sha256sum
// and PowerShell's Get-FileHash (in capitals) print it.
std::string sha256Hex(std::string_view bytes);

}  // namespace Zorv
