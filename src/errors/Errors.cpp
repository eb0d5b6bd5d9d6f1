/*
 * Composes the messages of errors that are given a request, an item or a character, and converts
 * text between UTF-8 and Windows-1250. The response errors all end in one protected constructor,
 * which sets text, code and kind together. When an error is reported, errorKindOf recovers its
 * kind and errorTextUtf8 uses that to decide whether the text needs converting. Requests and items
 * go into messages unconverted, so they must already be in the encoding of the error's kind.
 */
#include "errors/Errors.h"

#include "errors/ResponseCode.h"
#include "platform/TextCodec.h"
#include "platform/Trust.h"

namespace Zorv {

namespace {

std::string responseText(const std::string& request, std::int32_t code) {
    return "FMInterfaceDLL invalid response code: " + std::to_string(code) +
           " on request: " + request;
}

}  // namespace

// Only -1 gets a kind of its own here. Code 253 passed to this constructor would still become
// invalidResponse, so the thrower picks the subclass.
InvalidResponseError::InvalidResponseError(const std::string& request, std::int32_t responseCode)
    : InvalidResponseError(WholeText{responseText(request, responseCode)}, responseCode,
                           responseCode == Fm::kPpekkNotAnswering ? ErrorKind::ppekkNotAnswering
                                                                  : ErrorKind::invalidResponse) {}

// WholeText marks a finished message, so it cannot be mistaken for a request that still needs the
// response-code sentence around it.
InvalidResponseError::InvalidResponseError(WholeText text, std::int32_t responseCode, ErrorKind kind)
    : Error(text.text, kind), responseCode(responseCode) {}

// The response code is always 52 here and does not appear in the text; the state does, so state 3
// reads "S3".
InvalidStateError::InvalidStateError(const std::string& request, std::int32_t state)
    : InvalidResponseError(WholeText{"PPEK Invalid state: S" + std::to_string(state) + "\r\nFunction call: " +
                                     request + "\r\nWhich supports only following states:\r\n"},
                           Fm::kStateForbids, ErrorKind::invalidState),
      state(state) {}

// For ppekCode 17 the first line names response code 253 and the second reads "17 - " and the text
// of code 17. That text comes in Windows-1250 and is joined as it is. A code without a text keeps
// its number before the fallback.
PPEKSpecificError::PPEKSpecificError(const std::string& request, std::int32_t ppekCode)
    : InvalidResponseError(WholeText{responseText(request, Fm::kPpekkSpecific) + "\r\nTranslates to code: " +
                                     std::to_string(ppekCode) + " - " + ppekCodeText(ppekCode)},
                           Fm::kPpekkSpecific, ErrorKind::ppekSpecific),
      ppekCode(ppekCode) {}

TcpError::TcpError(const std::string& request)
    : InvalidResponseError(WholeText{"KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): " +
                                     responseText(request, Fm::kTcpFailed)},
                           Fm::kTcpFailed, ErrorKind::tcp) {}

// The code's range is not checked here; the caller decides that it is an eKasa code.
EKasaSpecificError::EKasaSpecificError(const std::string& request, std::int32_t responseCode)
    : InvalidResponseError(WholeText{responseText(request, responseCode)}, responseCode, ErrorKind::eKasaSpecific) {}

ItemConversionError::ItemConversionError(const std::string& item, const std::string& typeName)
    : Error("Cannot convert '" + item + "' to '" + typeName + "'", ErrorKind::conversion) {}

LibraryTextError LibraryTextError::pastItsEnd(const std::string& request, std::int64_t reported, std::size_t held) {
    return LibraryTextError("FMInterfaceDLL reported " + std::to_string(reported) + " bytes for a text of " +
                            std::to_string(held) + " on request: " + request);
}

LibraryTextError LibraryTextError::tooLong(const std::string& request, std::int64_t reported, std::size_t most) {
    return LibraryTextError("FMInterfaceDLL reported " + std::to_string(reported) + " bytes, more than the " +
                            std::to_string(most) + " a text may hold, on request: " + request);
}

RecoveryDepthError::RecoveryDepthError(const std::string& request)
    : Error("FMInterfaceDLL recovery stopped after " + std::to_string(kMaxDepth) +
                " nested attempts on request: " + request,
            ErrorKind::recoveryDepth) {}

TextError::TextError(char32_t codePoint, std::size_t position)
    : Error("Text for the PPEKK cannot hold " + Platform::codePointText(codePoint) + " (character " +
                std::to_string(position) + "): only characters of Windows-1250 can be sent",
            ErrorKind::text) {}

std::string ppekkText(const std::string& utf8) {
    // The check runs over the whole text before anything is converted, so the caller gets either a
    // complete text or an error naming the first character that does not fit.
    if (const auto bad = Platform::firstUnencodable(utf8)) throw TextError(bad->codePoint, bad->position);
    return Platform::utf8ToCp1250(utf8);
}

void requireTrusted(const std::string& path, const char* use) {
    if (auto refusal = Platform::trustRefusal(path, use)) throw UntrustedFileError(*refusal);
}

std::string ppekCodeTextUtf8(std::int32_t code) { return Platform::cp1250ToUtf8(ppekCodeText(code)); }

ErrorKind errorKindOf(const std::exception& error) {
    // The pointer form of dynamic_cast gives null instead of throwing, so a std::bad_alloc ends as
    // foreign. The error must arrive by reference, since a copy sliced to std::exception has lost
    // its kind.
    const auto* ours = dynamic_cast<const KindedError*>(&error);
    return ours ? ours->kind() : ErrorKind::foreign;
}

std::string errorTextUtf8(const std::exception& error) {
    // A text that is already UTF-8 must skip the conversion, which would read each byte of a
    // multi-byte letter as a letter of its own.
    if (errorKindRow(errorKindOf(error)).encoding == TextEncoding::utf8) return error.what();
    return Platform::cp1250ToUtf8(error.what());
}

}  // namespace Zorv
