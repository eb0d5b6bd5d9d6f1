#pragma once
// What the window and korekta ask of the PPEKK, written once: connect,
// read the error record or another variable, correct the document, and
// status. Text goes in and comes out as UTF-8; the PPEKK's code page, its
// variables' names and the configuration stay below. Each operation makes
// the library calls in the order the wrapper's operation of the same name
// makes them, and throws what the wrapper throws (ErrorKinds.h says what
// each front end makes of it).
//
// A small value over a wrapper it does not own; one thread at a time, as
// the wrapper.

#include <cstdint>
#include <optional>
#include <string>

#include "errors/ErrorFacts.h"

namespace Zorv {

class Wrapper;

// What status reads; a field stays empty until it is read.
struct PpekkStatus {
    // B51 as read.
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

class PpekkCommands {
public:
    explicit PpekkCommands(Wrapper& wrapper) : wrapper_(wrapper) {}

    bool isConnected() const;
    // Opens the connection at `host` ("HOST:PORT", passed as it is; kept
    // as the configured host), closing one that is open; at the configured
    // host when `host` is empty (a host the configuration refused is a
    // ConfigValueError, and nothing is called). A character the PPEKK's
    // code page lacks is a TextError, before any call.
    void connect(const std::string& host);
    void disconnect();

    // The pending error record (B51), whole.
    std::string readErrorRecord();
    // Variable `name`'s text.
    std::string readVariable(const std::string& name);
    // Asks the PPEKK to correct the unfinished document with `code`. A
    // character the PPEKK's code page lacks is a TextError, before any
    // call.
    void correct(const std::string& code);
    // Reads B51 and F11, each once, filling `status` as it goes; throws
    // what the reads throw. An item that is not a number is no error here
    // but `status.unreadable`.
    void readStatus(PpekkStatus& status);

    // The PPEKK's address as a command's outcome names it: the configured
    // host; nothing when zorvcfg.ini's was refused and none replaced it.
    std::optional<std::string> host() const;
    // The file that `host`, kept as the configured host (connect), could
    // not be saved to; nothing when it was saved, or is not the configured
    // host. The configuration saves itself silently at exit, so a caller
    // that must say so asks here.
    std::optional<std::string> unsavedHostFile(const std::string& host);

    // With recovery off the executor repairs nothing (Wrapper::setRecovery).
    void setRecovery(bool on);

private:
    Wrapper& wrapper_;
};

}  // namespace Zorv
