#pragma once
// korekta status: whether the PPEKK holds an unfinished document and why,
// asked over one connection (item 1 of B51, the PPEKK's error code, and
// item 5 of F11, its state), for a person as one line and for a script as
// an exit code:
//   0  no pending error        "no pending error (state 0)"
//   1  an error is pending     "PPEKK error 7: nedá sa pripojiť k CHDÚ (state 1)"
//   2  a usage error, as for every command
//   3  the PPEKK could not be asked, or its B51 or F11 could not be read
//   4  the interface library could not be loaded
//   5  an elevated run refused a file that others can change

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "cli/CommandOutcome.h"

namespace Zorv {

class Wrapper;

// status's own exit codes; an elevated run's refusal is
// CliExit::kUntrustedFile, as for every command.
namespace StatusExit {
enum : int { kNothingPending = 0, kErrorPending = 1, kPpekkNotAsked = 3, kLibraryNotLoaded = 4 };
}  // namespace StatusExit

// What was read; a field stays empty until it is.
struct PpekkStatus {
    // B51 as read (Windows-1250).
    std::optional<std::string> record;
    // F11 item 5.
    std::optional<std::int32_t> state;
    // B51 item 1, once read as a number ("null" reads as 0).
    std::optional<std::int32_t> ppekCode;
    // An item that is missing or not a number: "F11 item 5" or "B51 item
    // 1", and the RangeError or ConversionError that says so.
    std::string unreadableItem;
    std::optional<ErrorFacts> unreadable;
};

// Reads B51 and F11, each once through the wrapper's one read path (and so
// through the executor), filling `status` as it goes, and
// throws what the reads throw; an item that is not a number is no error
// here but `unreadable`.
void askStatus(Wrapper& wrapper, PpekkStatus& status);

// The exit code, the line and the JSON fields of what was read, or of the
// error that stopped the reading (null when none did).
void tellStatus(const PpekkStatus& status, const std::exception* stopped, CommandOutcome& outcome);

}  // namespace Zorv
