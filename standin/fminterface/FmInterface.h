#pragma once
// Our stand-in for the vendor interface library FMInterfaceDLL: the same 11
// C entry points, reaching the PPEKK simulator over TCP. Nothing else is
// exported.
//
// Response codes of its own:
//   -1      the PPEKK cannot be reached (openFM, clearDisplay)
//   -10201  no connection is open, or it broke, timed out or carried a
//           malformed reply; the connection is closed afterwards
//   -2      an unknown or null result-object handle
// Every other code is the PPEKK's answer, passed on unchanged.
//
// Time limits come from connTimeout and readTimeout in [TCP] of
// zorvcfg.ini next to the executable (read, never written), 15000 ms when
// absent or not positive. connTimeout bounds looking up a host name and
// connecting together. [STANDIN] lengthSurplus there (0 when absent) is
// added to every length getResultObjectLength gives: a library that
// misreports its texts, for tests of its host.
//
// Threads: every entry point may be called from any thread, at any time;
// the calls are serialised by one lock, so a call waits for the one before
// it, up to its time limits. After the library's own state has gone at
// process exit, each answers as though nothing were open.

#include <cstdint>

#include "errors/ResponseCode.h"
#include "fm/FmApi.h"

#if defined(_WIN32)
#define FMI_EXPORT __declspec(dllexport)
#else
#define FMI_EXPORT __attribute__((visibility("default")))
#endif


extern "C" {
// "HOST:PORT". Closes an earlier connection first. 0 when connected and
// greeted; -1 when unreachable or the greeting failed; any other answer of
// the PPEKK to the greeting is passed on and the connection closed.
FMI_EXPORT std::int32_t ZORV_FM_CALL openFM(const char* host);
// Never fails; harmless when nothing is open.
FMI_EXPORT std::int32_t ZORV_FM_CALL closeFM();
// -1 while the PPEKK cannot be reached at the last host given to openFM;
// otherwise its answer. Without an open connection it uses a short-lived one.
FMI_EXPORT std::int32_t ZORV_FM_CALL clearDisplay(std::int32_t devNum, std::int32_t mode,
                                              const char* text);
// A new, empty result object. Owned by the caller until destroyed.
FMI_EXPORT void* ZORV_FM_CALL createResultObject();
// On 0 the object holds the variable's bytes exactly.
FMI_EXPORT std::int32_t ZORV_FM_CALL getVariableResultObject(std::int32_t devNum, const char* name,
                                                         void* handle);
// 0 for an unknown handle.
FMI_EXPORT std::int32_t ZORV_FM_CALL getResultObjectLength(void* handle);
// Valid until the object is destroyed or filled again; "" for an unknown
// handle. Not NUL-safe: use getResultObjectLength.
FMI_EXPORT const char* ZORV_FM_CALL getResultObjectString(void* handle);
FMI_EXPORT std::int32_t ZORV_FM_CALL destroyResultObject(void* handle);
FMI_EXPORT std::int32_t ZORV_FM_CALL korektaBloku(std::int32_t devNum, const char* code);
FMI_EXPORT std::int32_t ZORV_FM_CALL paragonEnd(std::int32_t devNum, std::int32_t rowNum,
                                            std::int32_t flags);
FMI_EXPORT std::int32_t ZORV_FM_CALL destroyParagon(std::int32_t devNum, std::int32_t rowNum,
                                                char* text);
}

namespace Standin {
inline constexpr std::int32_t kUnreachable = Zorv::Fm::kPpekkNotAnswering;
inline constexpr std::int32_t kBadHandle = -2;
inline constexpr std::int32_t kConnectionFailed = Zorv::Fm::kTcpFailed;
inline constexpr std::int32_t kDefaultTimeoutMs = 15000;
}  // namespace Standin
