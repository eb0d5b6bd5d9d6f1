/*
 * Opens the vendor library from a given folder and fills the table of entry points, or throws an
 * error that tells the operator what to install. The order is fixed: trust check, open, bind, and
 * only then hand the library over to the FmLibrary that is returned. The table's pointers lead
 * into that library, so they are to be used only while the FmLibrary lives.
 */
#include "fm/FmLoader.h"

#include "platform/ExeFolder.h"
#include "fm/ImageArchitecture.h"
#include "errors/Errors.h"
#include "platform/Platform.h"

namespace Zorv {

namespace {

// Enough of a file for its image header.
constexpr std::size_t kImageHeaderBytes = 4096;

template <typename Fn>
void bind(const Platform::SharedLibrary& lib, const char* name, Fn& slot, const std::string& file,
          const std::string& folder) {
    void* sym = lib.symbol(name);
    if (!sym) {
        throw LibraryError("Interface library " + file + " in folder " + folder +
                           " does not export the entry point " + name +
                           ". Install a complete " + file + " next to the program.");
    }
    // The cast trusts the type listed in FmApi.h; a symbol says nothing about its parameters, so a
    // wrong signature there would go unnoticed here.
    slot = reinterpret_cast<Fn>(sym);
}

}  // namespace

const char* interfaceLibraryFileName() {
#ifdef _WIN32
    return "FMINTERFACEDLL.DLL";
#else
    return "libFMInterfaceDLL.so";
#endif
}

// Defined here because the header only declares SharedLibrary, and unique_ptr needs the complete
// type to delete it.
FmLibrary::~FmLibrary() = default;

std::unique_ptr<FmLibrary> FmLibrary::load(const std::string& folder) {
    const std::string file = interfaceLibraryFileName();
    const std::string path = Platform::pathInFolder(folder, file);
    // An elevated run loads nothing that a cashier could have replaced.
    requireTrusted(path, "load");
    std::string reason;
    auto lib = Platform::SharedLibrary::open(path, reason);
    if (!lib) {
        // A library built for another machine: the loader's own words for
        // that ("bad format") do not tell the operator what to install.
        std::string start;
        (void)Platform::readRegularFile(path, start, kImageHeaderBytes);
        // If nothing could be read, start is empty, no architecture is found and the general
        // message with the loader's reason is used.
        const auto library = imageArchitecture(start);
        const std::string program = programArchitecture();
        if (library && *library != program) {
            throw LibraryError(file + " in " + folder + " is a " + *library + " library; this program is " +
                               program + ". Install the " + program + " " + file +
                               " next to this program, or use the " + *library +
                               " Korekta Bloku with this library.");
        }
        throw LibraryError("Interface library " + file + " could not be loaded from folder " +
                           folder + " (" + reason + "). Place " + file +
                           " next to the program.");
    }
    // The constructor is private, out of reach of std::make_unique. If a bind below throws, fm and
    // lib are both released on the way out.
    std::unique_ptr<FmLibrary> fm(new FmLibrary);
    FmApi& a = fm->api_;
#define ZORV_FM_X(name, Fn, Result, Params) bind(*lib, #name, a.name, file, folder);
    ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X
    fm->library_ = std::move(lib);
    return fm;
}

}  // namespace Zorv
