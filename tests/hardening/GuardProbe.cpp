// The guard as a static initialiser of ours sees it. Linked after the OS
// layer, in a library of its own, so that an ordinary constructor of the OS
// layer would run after it (MinGW runs the constructors of what is linked
// later first): only a guard set before every ordinary constructor is
// seen here.
#include <cstdint>

extern "C" std::uintptr_t __stack_chk_guard;

std::uintptr_t guardSeenAtStart = __stack_chk_guard;
