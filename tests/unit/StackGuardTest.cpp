// The stack protector as built: a program that overruns a buffer on its
// stack is ended before the function returns (on POSIX by glibc's check,
// or AddressSanitizer's in that build); on Windows, where the OS
// layer sets the guard (not libssp), it ends with STATUS_STACK_BUFFER_OVERRUN,
// and its guard, set before any static object of the program is made,
// differs from one run to the next.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support/Process.h"

namespace {

std::string smash() { return Zorv::Testing::programPath("zorv-test-smash"); }

}  // namespace

TEST(StackGuard, AnOverrunEndsTheProgramBeforeItReturns) {
#ifdef _WIN32
    // The 32-bit wine of the tests runs x86 code through qemu-user, which
    // hands int 0x29 (the fast fail) to wine as an illegal instruction;
    // wine64 runs the same code as Windows does.
    if (const char* qemu = std::getenv("ZORV_WINE_QEMU"); qemu && *qemu) {
        GTEST_SKIP() << "int 0x29 is not a fast fail under qemu-user";
    }
#endif
    const auto r = Zorv::Testing::runToEnd(smash(), {"smash"}, Zorv::Testing::binDir());
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.out.find("returned"), std::string::npos) << r.out;
#ifdef _WIN32
    EXPECT_EQ(static_cast<unsigned>(r.exitCode), 0xC0000409u);
#else
    EXPECT_NE(r.exitCode, 0);
#endif
}

#ifdef _WIN32
TEST(StackGuard, TheGuardDiffersFromRunToRunAndStartsWithAZeroByte) {
    std::set<std::string> guards;
    for (int run = 0; run < 3; ++run) {
        const auto r = Zorv::Testing::runToEnd(smash(), {"guard"}, Zorv::Testing::binDir());
        ASSERT_EQ(r.exitCode, 0);
        const std::size_t space = r.out.find(' ');
        ASSERT_NE(space, std::string::npos) << r.out;
        const unsigned long long atStart = std::stoull(r.out.substr(0, space), nullptr, 16);
        const unsigned long long guard = std::stoull(r.out.substr(space + 1), nullptr, 16);
        EXPECT_EQ(atStart, guard) << "a static object was made before the guard was set";
        EXPECT_NE(guard, 0u);
        EXPECT_EQ(guard & 0xFF, 0u);
        EXPECT_NE(guard, 0x2F4A7C15E9B3D081ULL & ~0xFFULL) << "the constant it starts with";
        guards.insert(r.out);
    }
    EXPECT_EQ(guards.size(), 3u);
}
#endif
