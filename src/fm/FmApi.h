#pragma once
// The seam to the vendor interface library: its 11 C entry points as a
// table of function pointers. The wrapper calls the library only through
// a table, so tests can hand it a fake one.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define ZORV_FM_CALL __cdecl
#else
#define ZORV_FM_CALL
#endif

extern "C" {
using FmOpenFn = std::int32_t(ZORV_FM_CALL*)(const char* host);
using FmCloseFn = std::int32_t(ZORV_FM_CALL*)();
using FmClearDisplayFn = std::int32_t(ZORV_FM_CALL*)(std::int32_t devNum, std::int32_t mode,
                                                     const char* text);
using FmCreateResultObjectFn = void*(ZORV_FM_CALL*)();
using FmGetVariableResultObjectFn = std::int32_t(ZORV_FM_CALL*)(std::int32_t devNum,
                                                                const char* name, void* handle);
using FmGetResultObjectLengthFn = std::int32_t(ZORV_FM_CALL*)(void* handle);
using FmGetResultObjectStringFn = const char*(ZORV_FM_CALL*)(void* handle);
using FmDestroyResultObjectFn = std::int32_t(ZORV_FM_CALL*)(void* handle);
using FmKorektaBlokuFn = std::int32_t(ZORV_FM_CALL*)(std::int32_t devNum, const char* code);
using FmParagonEndFn = std::int32_t(ZORV_FM_CALL*)(std::int32_t devNum, std::int32_t rowNum,
                                                   std::int32_t flags);
using FmDestroyParagonFn = std::int32_t(ZORV_FM_CALL*)(std::int32_t devNum, std::int32_t rowNum,
                                                       char* text);
}

namespace Zorv {

// One pointer per entry point, named after the exported symbol.
struct FmApi {
    FmOpenFn openFM = nullptr;
    FmCloseFn closeFM = nullptr;
    FmClearDisplayFn clearDisplay = nullptr;
    FmCreateResultObjectFn createResultObject = nullptr;
    FmGetVariableResultObjectFn getVariableResultObject = nullptr;
    FmGetResultObjectLengthFn getResultObjectLength = nullptr;
    FmGetResultObjectStringFn getResultObjectString = nullptr;
    FmDestroyResultObjectFn destroyResultObject = nullptr;
    FmKorektaBlokuFn korektaBloku = nullptr;
    FmParagonEndFn paragonEnd = nullptr;
    FmDestroyParagonFn destroyParagon = nullptr;
};

}  // namespace Zorv
