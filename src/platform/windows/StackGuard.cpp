// The stack protector's guard and failure calls for the MinGW builds, in
// place of GCC's libssp. libssp sets its guard before main() through
// CryptAcquireContext, which loads cryptographic providers and the DLLs
// they use (rsaenh, cryptsp, bcrypt, crypt32) by name, the program's folder
// first, before the program can restrict the search: a DLL planted beside
// the program would run.
//
// The guard comes from the system's random number generator
// (BCryptGenRandom with the system's preferred generator, else
// RtlGenRandom), whose output no local user can observe or predict, unlike
// times, counters and ids. bcrypt.dll is loaded from the system folder
// only (by LOAD_LIBRARY_SEARCH_SYSTEM32, or by its full path where Windows 7
// lacks that flag), with its own dependencies from there too. It is set by
// the first constructor of the image (priority 101, before the default
// priority of every other constructor and static initialiser of ours), so
// no protected function of ours is on the stack when the guard changes;
// this file is built without the protector and calls nothing of ours.
// Where no generator answers, the program cannot be protected and ends at
// once, as on an overrun. In a DLL (the stand-in) the constructor runs
// under the loader lock; bcrypt.dll is then loaded already by the program
// that loads it (ours set their guard first), so nothing is loaded there.
//
// A failure ends the process the way Windows reports a stack overrun: a
// fast fail (int 0x29, FAST_FAIL_STACK_COOKIE_CHECK_FAILURE), which no
// handler of the process sees and which Windows Error Reporting records as
// STATUS_STACK_BUFFER_OVERRUN; before Windows 8, RaiseFailFastException
// with that code. Defining every symbol of libssp's ssp.o keeps that object
// out of the link; the fortified string functions of libssp call
// __chk_fail here.

#include <windows.h>

#include <cstdint>

extern "C" {

// Read by every protected function on entry and on return. Until the
// constructor below runs, nothing protected of ours has.
std::uintptr_t __stack_chk_guard = static_cast<std::uintptr_t>(0x2F4A7C15E9B3D081ULL);

[[noreturn]] void __stack_chk_fail(void);
[[noreturn]] void __stack_chk_fail_local(void);
[[noreturn]] void __chk_fail(void);

}  // extern "C"

namespace {

constexpr DWORD kStackBufferOverrun = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN
constexpr ULONG_PTR kStackCookieCheckFailure = 2;  // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
// KUSER_SHARED_DATA's ProcessorFeatures, at the same address in every
// process, and the feature that says int 0x29 is a fast fail.
constexpr std::uintptr_t kProcessorFeatures = 0x7FFE0000 + 0x274;
constexpr unsigned kFastFailAvailable = 23;  // PF_FASTFAIL_AVAILABLE
constexpr ULONG kSystemPreferredRng = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// No handler, no unwinding, no code of the program runs after a smashed
// stack or an overflowing buffer is found.
[[noreturn]] __attribute__((no_stack_protector)) void endNow() {
#if defined(__i386__) || defined(__x86_64__)
    if (*reinterpret_cast<const volatile unsigned char*>(kProcessorFeatures + kFastFailAvailable)) {
        __asm__ __volatile__("int $0x29" : : "c"(kStackCookieCheckFailure) : "memory");
    }
#endif
    using RaiseFailFast = void(WINAPI*)(PEXCEPTION_RECORD, PCONTEXT, DWORD);
    if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
        if (auto raise = reinterpret_cast<RaiseFailFast>(
                reinterpret_cast<void*>(::GetProcAddress(kernel, "RaiseFailFastException")))) {
            EXCEPTION_RECORD record{};
            record.ExceptionCode = kStackBufferOverrun;
            record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
            record.NumberParameters = 1;
            record.ExceptionInformation[0] = kStackCookieCheckFailure;
            raise(&record, nullptr, 0);
        }
    }
    ::TerminateProcess(::GetCurrentProcess(), kStackBufferOverrun);
    for (;;) {
    }
}

// `name` from the system folder alone: one loaded already, else loaded with
// the system folder as the only place searched (for it and its own
// dependencies), else by its full path.
__attribute__((no_stack_protector)) HMODULE systemDll(const wchar_t* name) {
    if (HMODULE loaded = ::GetModuleHandleW(name)) return loaded;
    if (HMODULE h = ::LoadLibraryExW(name, nullptr, kSearchSystem32)) return h;
    wchar_t path[MAX_PATH];
    UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 16) return nullptr;
    path[n++] = L'\\';
    for (const wchar_t* c = name; *c && n < MAX_PATH - 1; ++c) path[n++] = *c;
    path[n] = L'\0';
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

__attribute__((no_stack_protector)) bool systemRandom(void* bytes, ULONG size) {
    using GenRandom = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
    if (HMODULE bcrypt = systemDll(L"bcrypt.dll")) {
        if (auto gen = reinterpret_cast<GenRandom>(
                reinterpret_cast<void*>(::GetProcAddress(bcrypt, "BCryptGenRandom")))) {
            if (gen(nullptr, static_cast<unsigned char*>(bytes), size, kSystemPreferredRng) == 0) return true;
        }
    }
    using RtlGenRandom = BOOLEAN(WINAPI*)(void*, ULONG);
    if (HMODULE advapi = systemDll(L"advapi32.dll")) {
        if (auto gen = reinterpret_cast<RtlGenRandom>(
                reinterpret_cast<void*>(::GetProcAddress(advapi, "SystemFunction036")))) {
            if (gen(bytes, size)) return true;
        }
    }
    return false;
}

__attribute__((constructor(101), no_stack_protector)) void setGuard() {
    std::uintptr_t guard = 0;
    // A zero byte first stops a string copy from writing the guard back;
    // the rest must not be all zero.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!systemRandom(&guard, sizeof guard)) endNow();
        guard &= ~static_cast<std::uintptr_t>(0xFF);
        if (guard != 0) {
            __stack_chk_guard = guard;
            return;
        }
    }
    endNow();
}

}  // namespace

extern "C" {

void __stack_chk_fail(void) { endNow(); }
void __stack_chk_fail_local(void) { endNow(); }
void __chk_fail(void) { endNow(); }

}  // extern "C"
