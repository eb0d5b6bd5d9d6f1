#pragma once
// korekta's exit codes, each named once. The error kinds (ErrorKinds.h)
// and korekta's commands give them; its help text and the read-me tell
// them from here (kExitCodes).

namespace Zorv {

namespace ExitCode {
// Every command.
inline constexpr int kDone = 0;
// The PPEKK or the library reported an error.
inline constexpr int kFailed = 1;
// The command line was not understood.
inline constexpr int kUsageError = 2;
// --timeout passed.
inline constexpr int kTimedOut = 3;
// An elevated run refused to load or run a file that others can change.
inline constexpr int kUntrustedFile = 5;
// A value of zorvcfg.ini was refused (its host), so nothing was asked.
inline constexpr int kConfigRefused = 6;

// status's own; it shares 2, 5 and 6.
inline constexpr int kNothingPending = 0;
inline constexpr int kErrorPending = 1;
// The PPEKK could not be asked (--timeout too), or its B51 or F11 could
// not be read.
inline constexpr int kPpekkNotAsked = 3;
inline constexpr int kLibraryNotLoaded = 4;
}  // namespace ExitCode

// What an exit code tells a script, for status and for every other
// command; null where the code is not used.
struct ExitCodeMeaning {
    int code;
    const char* status;
    const char* otherCommands;
};

inline constexpr ExitCodeMeaning kExitCodes[] = {
    {ExitCode::kDone, "no error is pending", "done"},
    {ExitCode::kFailed, "an error is pending", "the PPEKK or the library reported an error"},
    {ExitCode::kUsageError, "the command was not understood", "the command was not understood"},
    {ExitCode::kPpekkNotAsked, "the PPEKK could not be asked (--timeout passed too), or its B51 or F11 could not be read",
     "--timeout passed"},
    {ExitCode::kLibraryNotLoaded, "the interface library could not be loaded", nullptr},
    {ExitCode::kUntrustedFile, "an elevated run refused a file that others can change",
     "an elevated run refused a file that others can change"},
    {ExitCode::kConfigRefused, "a value in zorvcfg.ini is refused (its host), so nothing was asked",
     "a value in zorvcfg.ini is refused (its host), so nothing was asked"},
};

// Each row's codes are the constants above: kDone and kNothingPending,
// kFailed and kErrorPending, kTimedOut and kPpekkNotAsked are one number.
static_assert(ExitCode::kDone == ExitCode::kNothingPending && ExitCode::kFailed == ExitCode::kErrorPending &&
              ExitCode::kTimedOut == ExitCode::kPpekkNotAsked);

}  // namespace Zorv
