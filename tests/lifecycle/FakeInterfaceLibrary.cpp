// A minimal interface library for whole-process tests: it logs openFM and
// closeFM to $ZORV_FAKE_FM_LOG, and at closeFM also the size that
// zorvcfg.ini next to the executable has at that moment. Built with
// ZORV_FAKE_DEPENDENCY (Windows) it imports zorvdep.dll, and openFM
// answers what that DLL says.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

#include "platform/ExeFolder.h"

#include "fm/FmApi.h"

namespace {

void logLine(const std::string& line) {
    const char* path = std::getenv("ZORV_FAKE_FM_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

long configSize() {
    std::error_code ec;
    const auto path = Zorv::Platform::pathInFolder(Zorv::Platform::exeFolder(), "zorvcfg.ini");
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long>(size);
}

char empty[] = "";

}  // namespace

#ifdef ZORV_FAKE_DEPENDENCY
// Built into the dependency-search test's library, which imports it.
extern "C" __declspec(dllimport) int zorvDependencyAnswer();
#endif

extern "C" {
std::int32_t openFM(const char* host) {
    logLine(std::string("openFM ") + host);
#ifdef ZORV_FAKE_DEPENDENCY
    return zorvDependencyAnswer();
#else
    return 0;
#endif
}
std::int32_t closeFM() {
    logLine("closeFM config=" + std::to_string(configSize()));
    return 0;
}
std::int32_t clearDisplay(std::int32_t, std::int32_t, const char*) { return 0; }
void* createResultObject() { return nullptr; }
std::int32_t getVariableResultObject(std::int32_t, const char*, void*) { return 0; }
std::int32_t getResultObjectLength(void*) { return 0; }
const char* getResultObjectString(void*) { return empty; }
std::int32_t destroyResultObject(void*) { return 0; }
std::int32_t korektaBloku(std::int32_t, const char*) { return 0; }
std::int32_t paragonEnd(std::int32_t, std::int32_t, std::int32_t) { return 0; }
std::int32_t destroyParagon(std::int32_t, std::int32_t, char*) { return 0; }
}

// The exports must match the seam's function types exactly.
#define ZORV_FM_X(name, Fn, Result, Params) \
    static_assert(std::is_same_v<decltype(&::name), Fn>, #name " differs from the seam");
ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X
