#include "fminterface/ModulePin.h"

#include <dlfcn.h>

namespace Standin {

void pinThisModule() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&pinThisModule), &info) == 0 || !info.dli_fname) return;
    // Takes a reference that is never given back, and marks the module as
    // never to be unmapped.
    (void)::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Standin
