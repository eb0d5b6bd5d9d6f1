#pragma once
// The failures of the wrapper layer. Every text is narrow Windows-1250 and
// is exactly what the operator sees; line breaks are CR LF. Errors are made
// at the throw site, thrown by value and caught as std::exception.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "config/ConfigValueError.h"
#include "fm/LibraryError.h"
#include "fm/ResponseCode.h"
#include "platform/Trust.h"

namespace Zorv {

// Slovak text of a PPEKK error code 1..53 in Windows-1250, or the fallback
// for any other.
const char* ppekCodeText(std::int32_t code);

// Every text is built once, by the constructor; what() returns it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// "FMInterfaceDLL invalid response code: <code> on request: <request>"
class InvalidResponseError : public Error {
public:
    InvalidResponseError(const std::string& request, std::int32_t responseCode);
    std::int32_t getResponseCode() const { return responseCode; }

protected:
    // The whole text of a subclass that says more.
    struct WholeText {
        std::string text;
    };
    InvalidResponseError(WholeText text, std::int32_t responseCode);

    std::int32_t responseCode;
};

// "PPEK Invalid state: S<state>" CR LF "Function call: <request>" CR LF
// "Which supports only following states:" CR LF
class InvalidStateError : public InvalidResponseError {
public:
    InvalidStateError(const std::string& request, std::int32_t state);
    std::int32_t getState() const { return state; }

private:
    std::int32_t state;
};

// The response-code text, CR LF, "Translates to code: <code> - " and the
// code's Slovak text.
class PPEKSpecificError : public InvalidResponseError {
public:
    PPEKSpecificError(const std::string& request, std::int32_t ppekCode);
    std::int32_t getPpekCode() const { return ppekCode; }

private:
    std::int32_t ppekCode;
};

// "KX9100 is unable to communicate with ZORV PPEK" CR LF
// "Error Details(TCP): " and the response-code text.
class TcpError : public InvalidResponseError {
public:
    explicit TcpError(const std::string& request);
};

class EKasaSpecificError : public InvalidResponseError {
public:
    EKasaSpecificError(const std::string& request, std::int32_t responseCode)
        : InvalidResponseError(request, responseCode) {}
};

class BatError : public Error {
public:
    explicit BatError(const std::string& message) : Error(message) {}
};

class RangeError : public Error {
public:
    explicit RangeError(const std::string& message) : Error(message) {}
};

// The interface library handed over a text that does not hold what it
// said: a length that runs past the text's end (its terminating zero byte)
// or past the most a text may hold. The library's fault, told rather than
// read past:
// "FMInterfaceDLL reported <reported> bytes for a text of <held> on request: <request>"
// "FMInterfaceDLL reported <reported> bytes, more than the <most> a text may
// hold, on request: <request>"
class LibraryTextError : public Error {
public:
    // The text ends, at its zero byte, after `held` bytes.
    static LibraryTextError pastItsEnd(const std::string& request, std::int64_t reported, std::size_t held);
    // `most` is the longest text taken.
    static LibraryTextError tooLong(const std::string& request, std::int64_t reported, std::size_t most);

private:
    explicit LibraryTextError(const std::string& message) : Error(message) {}
};

// Thrown when recovery nests deeper than the executor allows, so that a
// chain of recoverable codes cannot exhaust the stack.
class RecoveryDepthError : public Error {
public:
    static constexpr int kMaxDepth = 16;
    explicit RecoveryDepthError(const std::string& request);
};

// Text meant for the PPEKK holds a character that Windows-1250, the
// PPEKK's text, cannot hold: it is refused rather than sent with a "?".
// "Text for the PPEKK cannot hold U+0416 (character 3): only characters of
// Windows-1250 can be sent"
class TextError : public Error {
public:
    TextError(char32_t codePoint, std::size_t position);
};

// `utf8` as the Windows-1250 text the PPEKK takes; throws TextError when a
// character has no byte there.
std::string ppekkText(const std::string& utf8);

// The text of any error as UTF-8, for a window, a console or a log
// (LibraryError's, UntrustedFileError's and ConfigValueError's are UTF-8
// already; every other is Windows-1250).
std::string errorTextUtf8(const std::exception& error);

}  // namespace Zorv
