#pragma once
// An error as those who report it outside the program need it: korekta's
// --json, the journal, the window's box and the system's log events. Every
// text here is UTF-8.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "errors/ErrorKinds.h"

namespace Zorv {

struct ErrorFacts {
    ErrorKind kind = ErrorKind::foreign;
    // The interface library's response code, for InvalidResponseError and
    // its subclasses.
    std::optional<std::int32_t> responseCode;
    // The PPEKK's own error code (item 1 of B51), for PPEKSpecificError.
    std::optional<std::int32_t> ppekCode;
    // The whole text, as the window and --trace show it (line breaks CR LF).
    std::string text;

    // What every outlet makes of it.
    const ErrorKindRow& row() const { return errorKindRow(kind); }
    // "PPEKSpecificError", "LibraryError", "TimeoutError", ...; "Exception"
    // for anything that is not one of ours.
    const char* className() const { return row().name; }
};

ErrorFacts describeError(const std::exception& error);

}  // namespace Zorv
