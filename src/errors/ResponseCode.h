#pragma once
// The response codes of interface-library calls that have a meaning of
// their own in this system, named once, beside the errors they become
// (InvalidStateError, PPEKSpecificError, TcpError, EKasaSpecificError, and
// -1's kind). Only the executor and its recovery rules judge them; every
// other non-zero code is an unexpected response.
// Unscoped, so a name stands wherever a library result (std::int32_t) does.

#include <cstdint>

namespace Zorv::Fm {

enum ResponseCode : std::int32_t {
    kSuccess = 0,
    // The PPEKK does not answer; also clearDisplay's "not reachable".
    kPpekkNotAnswering = -1,
    // The PPEKK's state does not allow the call.
    kStateForbids = 52,
    // A PPEKK-specific failure; item 1 of B51 names it.
    kPpekkSpecific = 253,
    // The TCP connection to the PPEKK failed.
    kTcpFailed = -10201,
    // eKasa-specific failures: kEKasaFirst to kEKasaLast inclusive.
    kEKasaFirst = 144,
    kEKasaLast = 181,
};

constexpr bool isEKasaSpecific(std::int32_t code) {
    return code >= kEKasaFirst && code <= kEKasaLast;
}

}  // namespace Zorv::Fm
