/*
 * Tells an image's architecture from its first bytes, trying PE and then ELF, and names the
 * program's own in the same words so that the two strings can be compared directly.
 */
#include "fm/ImageArchitecture.h"

#include <cstdint>

namespace Zorv {

namespace {

// Bytes 64 86 give 0x8664. The caller must have checked that at + size lies within bytes.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<std::string> imageArchitecture(std::string_view fileStart) {
    if (fileStart.substr(0, 2) == "MZ" && fileStart.size() >= 0x40) {
        const std::uint32_t pe = littleEndian(fileStart, 0x3C, 4);
        // Six bytes are the signature and the machine field. Testing pe against the size first
        // keeps the subtraction from wrapping: of 4096 bytes, pe 4090 passes and 4091 does not.
        if (pe > fileStart.size() || fileStart.size() - pe < 6 || fileStart.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
            return std::nullopt;
        }
        switch (littleEndian(fileStart, pe + 4, 2)) {
            case 0x014C: return "32-bit";
            case 0x8664: return "64-bit";
            case 0x01C4: return "32-bit ARM";
            case 0xAA64: return "64-bit ARM";
            default: return std::nullopt;
        }
    }
    if (fileStart.substr(0, 4) == "\x7F" "ELF" && fileStart.size() > 4) {
        if (fileStart[4] == 1) return "32-bit";
        if (fileStart[4] == 2) return "64-bit";
    }
    return std::nullopt;
}

std::string programArchitecture() {
#if defined(__aarch64__) || defined(_M_ARM64)
    return "64-bit ARM";
#elif defined(__arm__) || defined(_M_ARM)
    return "32-bit ARM";
#else
    return sizeof(void*) == 8 ? "64-bit" : "32-bit";
#endif
}

}  // namespace Zorv
