#pragma once
// Every error the programs can meet has one kind, and one row here holds
// what each outlet needs of it: its name in korekta's --json and in the
// system's log, its text's encoding, korekta's exit code, the event it
// raises, and whether the window's box is the technician's. The front
// ends, the journal and the events read the row; nothing else decides
// by an error's class.
//
// A kind can be finer than a class: an InvalidResponseError whose response
// code is -1 (the PPEKK did not answer) is its own kind, under the class's
// name. The time-out and a command line not understood are kinds without a
// class: korekta tells them without throwing.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>

#include "errors/ExitCodes.h"

namespace Zorv {

enum class ErrorKind : std::uint8_t {
    invalidResponse,
    ppekkNotAnswering,
    invalidState,
    ppekSpecific,
    tcp,
    eKasaSpecific,
    bat,
    range,
    conversion,
    recoveryDepth,
    libraryText,
    text,
    library,
    untrustedFile,
    configValue,
    timeout,
    usage,
    // A Zorv::Error of no finer kind; none is thrown.
    other,
    // Not one of ours (std::bad_alloc, ...).
    foreign,
};

enum class TextEncoding : std::uint8_t { windows1250, utf8 };

// What a command that failed raises in the system's log (SystemEvents).
enum class FailureEvent : std::uint8_t {
    none,
    // 1001, when the command asked for a correction; else nothing.
    correctionFailed,
    // 1002: the PPEKK could not be reached.
    ppekkUnreachable,
    // 1003: the interface library could not be loaded.
    libraryNotLoaded,
};

struct ErrorKindRow {
    ErrorKind kind;
    // The class as --json and event 1001 name it.
    const char* name;
    // The encoding of what() (or of the told text).
    TextEncoding encoding;
    // korekta's exit code: every command but status, and status.
    int exitCode;
    int statusExitCode;
    // What status's line says before the error's text.
    const char* statusLead;
    FailureEvent event;
    // The window's box adds the error's text: the technician's to fix.
    bool techniciansBox;
};

namespace ErrorKindLeads {
inline constexpr const char* kNotAsked = "could not ask the PPEKK: ";
inline constexpr const char* kNotLoaded = "could not load the interface library: ";
}  // namespace ErrorKindLeads

// One row per kind, in the order of ErrorKind.
inline constexpr ErrorKindRow kErrorKinds[] = {
    // clang-format off
    // kind                          name                    encoding                    exit                        status exit                   status lead                 event                              box
    {ErrorKind::invalidResponse,   "InvalidResponseError", TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::ppekkNotAnswering, "InvalidResponseError", TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::ppekkUnreachable,  false},
    {ErrorKind::invalidState,      "InvalidStateError",    TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::ppekSpecific,      "PPEKSpecificError",    TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::tcp,               "TcpError",             TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::ppekkUnreachable,  false},
    {ErrorKind::eKasaSpecific,     "EKasaSpecificError",   TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::bat,               "BatError",             TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::ppekkUnreachable,  false},
    {ErrorKind::range,             "RangeError",           TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::conversion,        "ConversionError",      TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::recoveryDepth,     "RecoveryDepthError",   TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::libraryText,       "LibraryTextError",     TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::text,              "TextError",            TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::library,           "LibraryError",         TextEncoding::utf8,        ExitCode::kFailed,         ExitCode::kLibraryNotLoaded,  ErrorKindLeads::kNotLoaded, FailureEvent::libraryNotLoaded,  false},
    {ErrorKind::untrustedFile,     "UntrustedFileError",   TextEncoding::utf8,        ExitCode::kUntrustedFile,  ExitCode::kUntrustedFile,     "",                         FailureEvent::correctionFailed,  true},
    {ErrorKind::configValue,       "ConfigValueError",     TextEncoding::utf8,        ExitCode::kConfigRefused,  ExitCode::kConfigRefused,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  true},
    {ErrorKind::timeout,           "TimeoutError",         TextEncoding::utf8,        ExitCode::kTimedOut,       ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::ppekkUnreachable,  false},
    {ErrorKind::usage,             "UsageError",           TextEncoding::utf8,        ExitCode::kUsageError,     ExitCode::kUsageError,        "",                         FailureEvent::none,              false},
    {ErrorKind::other,             "Error",                TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    {ErrorKind::foreign,           "Exception",            TextEncoding::windows1250, ExitCode::kFailed,         ExitCode::kPpekkNotAsked,     ErrorKindLeads::kNotAsked,  FailureEvent::correctionFailed,  false},
    // clang-format on
};

namespace Detail {
constexpr bool rowsInKindOrder() {
    for (std::size_t i = 0; i < std::size(kErrorKinds); ++i) {
        if (static_cast<std::size_t>(kErrorKinds[i].kind) != i) return false;
    }
    return true;
}
}  // namespace Detail
// A kind added without its row, or rows out of order, does not build.
static_assert(std::size(kErrorKinds) == static_cast<std::size_t>(ErrorKind::foreign) + 1 &&
              Detail::rowsInKindOrder());

constexpr const ErrorKindRow& errorKindRow(ErrorKind kind) { return kErrorKinds[static_cast<std::size_t>(kind)]; }

// The kind of any error: ours carry theirs (KindedError, Errors.h);
// anything else is foreign.
ErrorKind errorKindOf(const std::exception& error);

}  // namespace Zorv
