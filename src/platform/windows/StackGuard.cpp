// The stack protector's guard and failure calls for the MinGW builds, in
// place of GCC's libssp. libssp sets its guard before main() through
// CryptAcquireContext, which loads cryptographic providers and the DLLs
// they use (rsaenh, cryptsp, bcrypt, crypt32) by name, the program's folder
// first, before the program can restrict the search: a DLL planted beside
// the program would run. This guard comes from kernel32 alone, mixed as the
// Microsoft compiler's security cookie is (time, counters, ids and an
// address that ASLR moves): enough to be unknown to an attacker outside.
// Defining every symbol of libssp's ssp.o keeps that object out of the
// link; the fortified string functions of libssp call __chk_fail here.

#include <windows.h>

#include <cstdint>

extern "C" {

// Read by every protected function on entry and on return.
std::uintptr_t __stack_chk_guard = static_cast<std::uintptr_t>(0x2F4A7C15E9B3D081ULL);

[[noreturn]] void __stack_chk_fail(void);
[[noreturn]] void __stack_chk_fail_local(void);
[[noreturn]] void __chk_fail(void);

}  // extern "C"

namespace {

// No handler, no unwinding, no code of the program runs after a smashed
// stack or an overflowing buffer is found: the process ends at once, as
// the Microsoft compiler's checks end it.
[[noreturn]] void endNow() {
    constexpr UINT kStackBufferOverrun = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN
    ::TerminateProcess(::GetCurrentProcess(), kStackBufferOverrun);
    for (;;) {
    }
}

__attribute__((constructor, no_stack_protector)) void setGuard() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    std::uint64_t mixed = static_cast<std::uint64_t>(counter.QuadPart);
    mixed ^= (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    mixed ^= static_cast<std::uint64_t>(::GetCurrentProcessId()) << 16;
    mixed ^= static_cast<std::uint64_t>(::GetCurrentThreadId()) << 40;
    mixed ^= ::GetTickCount64() << 24;
    mixed ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&counter));
    // A final mix, so that nearby inputs give far-apart guards (splitmix64).
    mixed += 0x9E3779B97F4A7C15ULL;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    mixed ^= mixed >> 31;
    // A zero byte first stops a string copy from writing the guard back.
    __stack_chk_guard = static_cast<std::uintptr_t>(mixed) & ~static_cast<std::uintptr_t>(0xFF);
    if (__stack_chk_guard == 0) __stack_chk_guard = static_cast<std::uintptr_t>(0x2F4A7C15E9B3D000ULL);
}

}  // namespace

extern "C" {

void __stack_chk_fail(void) { endNow(); }
void __stack_chk_fail_local(void) { endNow(); }
void __chk_fail(void) { endNow(); }

}  // extern "C"
