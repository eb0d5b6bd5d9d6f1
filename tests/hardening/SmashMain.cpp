// zorv-test-smash: a child for the stack protector's test.
//   smash   overruns a buffer on its own stack; the protector must end the
//           process before the function returns (no "returned" line)
//   guard   prints the stack guard's value as a static initialiser of the
//           program saw it, and as main sees it (Windows, where the OS
//           layer sets it)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>


#ifdef _WIN32
extern "C" std::uintptr_t __stack_chk_guard;
// GuardProbe.cpp: the guard as a static object of ours, made before main,
// saw it; unless it was set by then, a protected function running then
// would fail on its return.
extern std::uintptr_t guardSeenAtStart;
#endif

namespace {


// The length comes from outside, so the compiler cannot see the overrun.
__attribute__((noinline)) void overrun(std::size_t length) {
    char buffer[16];
    std::memset(buffer, 'x', length);
    std::printf("%c\n", buffer[3]);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string step = argc > 1 ? argv[1] : "";
    if (step == "smash") {
        overrun(static_cast<std::size_t>(64 + argc));
        std::printf("returned\n");
        return 0;
    }
#ifdef _WIN32
    if (step == "guard") {
        std::printf("%llx %llx\n", static_cast<unsigned long long>(guardSeenAtStart),
                    static_cast<unsigned long long>(__stack_chk_guard));
        return 0;
    }
#endif
    return 2;
}
