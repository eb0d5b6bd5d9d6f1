#include "fm/FmLoader.h"

#include "config/ExeFolder.h"
#include "errors/Errors.h"
#include "platform/Platform.h"

namespace Zorv {

namespace {

template <typename Fn>
void bind(const Platform::SharedLibrary& lib, const char* name, Fn& slot, const std::string& file,
          const std::string& folder) {
    void* sym = lib.symbol(name);
    if (!sym) {
        throw LibraryError("Interface library " + file + " in folder " + folder +
                           " does not export the entry point " + name +
                           ". Install a complete " + file + " next to the program.");
    }
    slot = reinterpret_cast<Fn>(sym);
}

}  // namespace

FmLibrary::~FmLibrary() = default;

std::unique_ptr<FmLibrary> FmLibrary::load(const std::string& folder) {
    const std::string file = Platform::interfaceLibraryFileName();
    const std::string path = pathInFolder(folder, file);
    std::string reason;
    auto lib = Platform::SharedLibrary::open(path, reason);
    if (!lib) {
        throw LibraryError("Interface library " + file + " could not be loaded from folder " +
                           folder + " (" + reason + "). Place " + file +
                           " next to the program.");
    }
    std::unique_ptr<FmLibrary> fm(new FmLibrary);
    FmApi& a = fm->api_;
    bind(*lib, "openFM", a.openFM, file, folder);
    bind(*lib, "closeFM", a.closeFM, file, folder);
    bind(*lib, "clearDisplay", a.clearDisplay, file, folder);
    bind(*lib, "createResultObject", a.createResultObject, file, folder);
    bind(*lib, "getVariableResultObject", a.getVariableResultObject, file, folder);
    bind(*lib, "getResultObjectLength", a.getResultObjectLength, file, folder);
    bind(*lib, "getResultObjectString", a.getResultObjectString, file, folder);
    bind(*lib, "destroyResultObject", a.destroyResultObject, file, folder);
    bind(*lib, "korektaBloku", a.korektaBloku, file, folder);
    bind(*lib, "paragonEnd", a.paragonEnd, file, folder);
    bind(*lib, "destroyParagon", a.destroyParagon, file, folder);
    fm->library_ = std::move(lib);
    return fm;
}

}  // namespace Zorv
