#pragma once
// Loads the vendor interface library and fills the entry-point table.

#include <memory>
#include <string>

#include "fm/FmApi.h"

namespace Zorv {

namespace Platform {
class SharedLibrary;
}

// File name of the vendor interface library on this platform: the vendor's
// FMINTERFACEDLL.DLL on Windows, our stand-in's libFMInterfaceDLL.so on Linux.
const char* interfaceLibraryFileName();

class FmLibrary {
public:
    // Loads interfaceLibraryFileName() from `folder`. Throws
    // LibraryError naming the file, the folder and the reason, or the first
    // entry point the library does not export; in an elevated run,
    // UntrustedFileError when an untrusted account can change the file or
    // its folders (platform/Trust.h), before anything is loaded.
    static std::unique_ptr<FmLibrary> load(const std::string& folder);
    ~FmLibrary();

    const FmApi& api() const { return api_; }

private:
    FmLibrary() = default;
    std::unique_ptr<Platform::SharedLibrary> library_;
    FmApi api_;
};

}  // namespace Zorv
