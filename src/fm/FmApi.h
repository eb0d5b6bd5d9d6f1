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

// The entry points, listed once: X(name, function type, result, parameters).
// `name` is the exported symbol and the FmApi member; the function type is
// a pointer in the C calling convention. Everything that must name all 11
// (the table, the loader, the stand-in's signature checks, the test fake)
// expands this list instead of writing it out.
#define ZORV_FM_ENTRY_POINTS(X)                                                                 \
    X(openFM, FmOpenFn, std::int32_t, (const char* host))                                      \
    X(closeFM, FmCloseFn, std::int32_t, ())                                                    \
    X(clearDisplay, FmClearDisplayFn, std::int32_t,                                            \
      (std::int32_t devNum, std::int32_t mode, const char* text))                              \
    X(createResultObject, FmCreateResultObjectFn, void*, ())                                   \
    X(getVariableResultObject, FmGetVariableResultObjectFn, std::int32_t,                      \
      (std::int32_t devNum, const char* name, void* handle))                                   \
    X(getResultObjectLength, FmGetResultObjectLengthFn, std::int32_t, (void* handle))          \
    X(getResultObjectString, FmGetResultObjectStringFn, const char*, (void* handle))           \
    X(destroyResultObject, FmDestroyResultObjectFn, std::int32_t, (void* handle))              \
    X(korektaBloku, FmKorektaBlokuFn, std::int32_t, (std::int32_t devNum, const char* code))   \
    X(paragonEnd, FmParagonEndFn, std::int32_t,                                                \
      (std::int32_t devNum, std::int32_t rowNum, std::int32_t flags))                          \
    X(destroyParagon, FmDestroyParagonFn, std::int32_t,                                        \
      (std::int32_t devNum, std::int32_t rowNum, char* text))

extern "C" {
#define ZORV_FM_X(name, Fn, Result, Params) using Fn = Result(ZORV_FM_CALL*) Params;
ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X
}

namespace Zorv {

// One pointer per entry point, named after the exported symbol.
struct FmApi {
#define ZORV_FM_X(name, Fn, Result, Params) Fn name = nullptr;
    ZORV_FM_ENTRY_POINTS(ZORV_FM_X)
#undef ZORV_FM_X
};

}  // namespace Zorv
