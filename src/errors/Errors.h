#pragma once
// The errors the programs throw, each with its kind (ErrorKinds.h), which
// says what korekta, the window, the journal and the system's log make of
// it. Errors are made at the throw site, thrown by value and caught as
// std::exception.
//
// Two families: Zorv::Error and its subclasses, the wrapper layer's, whose
// texts are narrow Windows-1250 exactly as the operator sees them (line
// breaks CR LF); and LibraryError, UntrustedFileError and
// ConfigValueError, whose texts are UTF-8, since they name a folder.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "errors/ErrorKinds.h"

namespace Zorv {

// Slovak text of a PPEKK error code 1..53 in Windows-1250, or the fallback
// for any other.
const char* ppekCodeText(std::int32_t code);

// Every error of ours: a std::runtime_error that carries its kind.
class KindedError : public std::runtime_error {
public:
    ErrorKind kind() const { return kind_; }

protected:
    KindedError(const std::string& message, ErrorKind kind) : std::runtime_error(message), kind_(kind) {}

private:
    ErrorKind kind_;
};

// Every text is built once, by the constructor; what() returns it.
class Error : public KindedError {
public:
    explicit Error(const std::string& message) : KindedError(message, ErrorKind::other) {}

protected:
    Error(const std::string& message, ErrorKind kind) : KindedError(message, kind) {}
};

// "FMInterfaceDLL invalid response code: <code> on request: <request>".
// Its kind is ppekkNotAnswering for -1, else invalidResponse.
class InvalidResponseError : public Error {
public:
    InvalidResponseError(const std::string& request, std::int32_t responseCode);
    std::int32_t getResponseCode() const { return responseCode; }

protected:
    // The whole text of a subclass that says more.
    struct WholeText {
        std::string text;
    };
    InvalidResponseError(WholeText text, std::int32_t responseCode, ErrorKind kind);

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
    EKasaSpecificError(const std::string& request, std::int32_t responseCode);
};

class BatError : public Error {
public:
    explicit BatError(const std::string& message) : Error(message, ErrorKind::bat) {}
};

class RangeError : public Error {
public:
    explicit RangeError(const std::string& message) : Error(message, ErrorKind::range) {}
};

// An item that is not a number of the type asked for (and not "null"):
// "Cannot convert '<item>' to '<type>'". Callers know it as
// GetVarWrapper::ConversionError.
class ItemConversionError : public Error {
public:
    ItemConversionError(const std::string& item, const std::string& typeName);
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
    explicit LibraryTextError(const std::string& message) : Error(message, ErrorKind::libraryText) {}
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

// The vendor interface library is missing, of another architecture than
// the program, or lacks an entry point. Thrown once, at start, before any
// action runs.
class LibraryError : public KindedError {
public:
    explicit LibraryError(const std::string& message) : KindedError(message, ErrorKind::library) {}
};

// An elevated run refused to load or run a file that an untrusted account
// can change. Its text names the file, the account, what it may do, and
// the command that fixes it (platform/Trust.h).
class UntrustedFileError : public KindedError {
public:
    explicit UntrustedFileError(const std::string& message) : KindedError(message, ErrorKind::untrustedFile) {}
};

// A value of zorvcfg.ini that may not be used, such as a host that fails
// the address rule; thrown before anything is done with it. Its text names
// the file and the key.
class ConfigValueError : public KindedError {
public:
    explicit ConfigValueError(const std::string& message) : KindedError(message, ErrorKind::configValue) {}
};

// Throws UntrustedFileError when an elevated run may not `use` ("load",
// "run") the file at `path` (Platform::trustRefusal).
void requireTrusted(const std::string& path, const char* use);

// `utf8` as the Windows-1250 text the PPEKK takes; throws TextError when a
// character has no byte there.
std::string ppekkText(const std::string& utf8);

// The Slovak text of a PPEKK error code (or the fallback), in UTF-8.
std::string ppekCodeTextUtf8(std::int32_t code);

// The text of any error as UTF-8, for a window, a console or a log, by its
// kind's encoding.
std::string errorTextUtf8(const std::exception& error);

}  // namespace Zorv
