#pragma once
// An error as those who report it outside the program need it: korekta's
// --json and the system's log events. Every text here is UTF-8.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Zorv {

struct ErrorFacts {
    // The error's class without its namespace: "PPEKSpecificError",
    // "LibraryError", "UsageError", ...; "Exception" for anything that is
    // not one of ours.
    std::string className;
    // The interface library's response code, for InvalidResponseError and
    // its subclasses.
    std::optional<std::int32_t> responseCode;
    // The PPEKK's own error code (item 1 of B51), for PPEKSpecificError.
    std::optional<std::int32_t> ppekCode;
    // The whole text, as the window and --trace show it (line breaks CR LF).
    std::string text;
};

ErrorFacts describeError(const std::exception& error);

}  // namespace Zorv
