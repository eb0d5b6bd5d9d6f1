/*
 * Builds small PE and ELF headers in memory and checks the word-size text imageArchitecture gives
 * for them, or that it gives none. The loading tests put a file under the interface library's name
 * in a temporary folder, let FmLibrary::load fail on it, and compare the text of the LibraryError.
 * What counts as the other word size follows from programArchitecture, so the expected text fits
 * both 32-bit and 64-bit builds.
 */
#include <gtest/gtest.h>

#include "errors/Errors.h"
#include "fm/FmLoader.h"
#include "fm/ImageArchitecture.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "support/Thrown.h"

using Zorv::imageArchitecture;
using Zorv::Testing::thrownText;

namespace {

// The first bytes of a Windows image for `machine`, its PE header at 0x80.
std::string peHeader(std::uint16_t machine) {
    std::string bytes(0x100, '\0');
    bytes[0] = 'M', bytes[1] = 'Z';
    // The offset field is four bytes, low byte first; 0x3D to 0x3F stay zero, so it reads 0x80.
    // PeOffsetHuge sets 0x3F to 0x7F and gets 0x7F000080, far beyond the 0x100 bytes.
    bytes[0x3C] = '\x80';
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    // Low byte first: 0x8664 is stored as 0x64, then 0x86.
    bytes[0x84] = static_cast<char>(machine & 0xFF);
    bytes[0x85] = static_cast<char>(machine >> 8);
    return bytes;
}

// The literal is split because \x7F would otherwise take the E as a further hex digit.
std::string elfHeader(char elfClass) { return std::string("\x7F" "ELF", 4) + elfClass + std::string(60, '\0'); }

}  // namespace

TEST(ImageArchitecture, ReadFromTheHeader) {
    struct Row {
        const char* name;
        std::string bytes;
        const char* expected;  // null: none
    } rows[] = {
        {"PeI386", peHeader(0x014C), "32-bit"},
        {"PeAmd64", peHeader(0x8664), "64-bit"},
        {"PeArm64", peHeader(0xAA64), "64-bit ARM"},
        {"PeUnknownMachine", peHeader(0x1234), nullptr},
        {"PeHeaderBeyondTheBytes", peHeader(0x014C).substr(0, 0x82), nullptr},
        {"PeOffsetHuge", [] { auto b = peHeader(0x014C); b[0x3F] = '\x7F'; return b; }(), nullptr},
        {"MzWithoutPe", [] { auto b = peHeader(0x014C); b[0x81] = 'X'; return b; }(), nullptr},
        {"Elf32", elfHeader(1), "32-bit"},
        {"Elf64", elfHeader(2), "64-bit"},
        {"Text", "[GENERAL]\ndevNum=1\n", nullptr},
        {"Empty", "", nullptr},
    };
    for (const auto& r : rows) {
        const auto found = imageArchitecture(r.bytes);
        if (r.expected) {
            EXPECT_EQ(found, std::optional<std::string>(r.expected)) << r.name;
        } else {
            EXPECT_FALSE(found) << r.name;
        }
    }
}

// A library of the other word size is named as such, with what to do,
// rather than with the loader's own words.
TEST(ImageArchitecture, LibraryOfTheOtherWordSizeGetsItsOwnMessage) {
    Zorv::Testing::TempDir dir;
    const bool windows = Zorv::Platform::pathSeparator() == '\\';
    const bool program64 = Zorv::programArchitecture() == "64-bit";
    const std::string other = program64 ? "32-bit" : "64-bit";
    const std::string file = Zorv::interfaceLibraryFileName();
    // A 64-bit program gets a 32-bit image and the reverse, so the load has to fail.
    std::string image = windows ? peHeader(program64 ? 0x014C : 0x8664) : elfHeader(program64 ? 1 : 2);
    image.resize(4096, '\0');
    dir.write(file, image);
    EXPECT_EQ(thrownText<Zorv::LibraryError>([&] { Zorv::FmLibrary::load(dir.path()); }),
              file + " in " + dir.path() + " is a " + other + " library; this program is " +
                  Zorv::programArchitecture() + ". Install the " + Zorv::programArchitecture() + " " + file +
                  " next to this program, or use the " + other + " Korekta Bloku with this library.");
}

TEST(ImageArchitecture, AnyOtherFailureKeepsTheLoadersReasonWithoutPlaceholders) {
    Zorv::Testing::TempDir dir;
    const std::string file = Zorv::interfaceLibraryFileName();
    dir.write(file, "not a library at all");
    const std::string text = thrownText<Zorv::LibraryError>([&] { Zorv::FmLibrary::load(dir.path()); });
    // rfind from position 0 matches at the start alone; the reason in parentheses differs between
    // systems and is not compared.
    EXPECT_EQ(text.rfind("Interface library " + file + " could not be loaded from folder " + dir.path() + " (", 0), 0u)
        << text;
    EXPECT_EQ(text.find("%1"), std::string::npos) << text;
}
