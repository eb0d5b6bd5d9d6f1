#pragma once
// The failures of the wrapper layer. Every text is narrow Windows-1250 and
// is exactly what the operator sees; line breaks are CR LF. Errors are made
// at the throw site, thrown by value and caught as std::exception.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fm/ResponseCode.h"

namespace Zorv {

// Slovak text of a PPEKK error code 1..53, or the fallback for any other.
const char* ppekCodeText(std::int32_t code);

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    ~Error() override = default;

protected:
    // Filled by overriding what(); valid until the next what() call.
    mutable std::string whatText;
};

// "FMInterfaceDLL invalid response code: <code> on request: <request>"
class InvalidResponseError : public Error {
public:
    InvalidResponseError(const std::string& request, std::int32_t responseCode);
    ~InvalidResponseError() override = default;
    virtual std::int32_t getResponseCode() const { return responseCode; }

protected:
    std::int32_t responseCode;
};

class InvalidStateError : public InvalidResponseError {
public:
    InvalidStateError(const std::string& request, std::int32_t state);
    ~InvalidStateError() override = default;
    const char* what() const noexcept override;
    std::int32_t getResponseCode() const override { return Fm::kStateForbids; }
    std::int32_t getState() const { return state; }

private:
    std::int32_t state;
    std::string request;
};

class PPEKSpecificError : public InvalidResponseError {
public:
    PPEKSpecificError(const std::string& request, std::int32_t ppekCode);
    ~PPEKSpecificError() override = default;
    const char* what() const noexcept override;
    std::int32_t getPpekCode() const { return ppekCode; }

private:
    std::int32_t ppekCode;
};

class TcpError : public InvalidResponseError {
public:
    explicit TcpError(const std::string& request);
    ~TcpError() override = default;
    const char* what() const noexcept override;
};

class EKasaSpecificError : public InvalidResponseError {
public:
    EKasaSpecificError(const std::string& request, std::int32_t responseCode)
        : InvalidResponseError(request, responseCode) {}
    ~EKasaSpecificError() override = default;
};

class BatError : public Error {
public:
    explicit BatError(const std::string& message) : Error(message) {}
    ~BatError() override = default;
};

class RangeError : public Error {
public:
    explicit RangeError(const std::string& message) : Error(message) {}
    ~RangeError() override = default;
};

// Thrown when recovery nests deeper than the executor allows, so that a
// chain of recoverable codes cannot exhaust the stack.
class RecoveryDepthError : public Error {
public:
    static constexpr int kMaxDepth = 16;
    explicit RecoveryDepthError(const std::string& request);
    ~RecoveryDepthError() override = default;
};

// The vendor interface library is missing, of another architecture than
// the program, or lacks an entry point. Unlike the other texts this one is
// UTF-8: it names a folder, and a folder's name may hold any letter.
class LibraryError : public Error {
public:
    explicit LibraryError(const std::string& message) : Error(message) {}
    ~LibraryError() override = default;
};

// Text meant for the PPEKK holds a character that Windows-1250, the
// PPEKK's text, cannot hold: it is refused rather than sent with a "?".
// "Text for the PPEKK cannot hold U+0416 (character 3): only characters of
// Windows-1250 can be sent"
class TextError : public Error {
public:
    TextError(char32_t codePoint, std::size_t position);
    ~TextError() override = default;
};

// `utf8` as the Windows-1250 text the PPEKK takes; throws TextError when a
// character has no byte there.
std::string ppekkText(const std::string& utf8);

// The text of any error as UTF-8, for a window, a console or a log.
std::string errorTextUtf8(const std::exception& error);

}  // namespace Zorv
