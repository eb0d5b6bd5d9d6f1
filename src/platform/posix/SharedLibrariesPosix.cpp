/*
 * Loads shared libraries with dlopen, looks up their symbols and closes the handle with the owning
 * object, so a symbol must not be used after its SharedLibrary is gone.
 */
#include "platform/SharedLibraries.h"

#include <dlfcn.h>

namespace Zorv::Platform {

void restrictLibrarySearch() {}

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, with a message, not at its first call.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        error = e ? e : "unknown error";
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(h));
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace Zorv::Platform
