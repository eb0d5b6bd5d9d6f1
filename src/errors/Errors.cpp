#include "errors/Errors.h"

#include "fm/ResponseCode.h"
#include "platform/TextCodec.h"

namespace Zorv {

namespace {

std::string responseText(const std::string& request, std::int32_t code) {
    return "FMInterfaceDLL invalid response code: " + std::to_string(code) +
           " on request: " + request;
}

}  // namespace

InvalidResponseError::InvalidResponseError(const std::string& request, std::int32_t responseCode)
    : Error(responseText(request, responseCode)), responseCode(responseCode) {}

InvalidStateError::InvalidStateError(const std::string& request, std::int32_t state)
    : InvalidResponseError(request, Fm::kStateForbids), state(state), request(request) {}

const char* InvalidStateError::what() const noexcept {
    try {
        whatText = "PPEK Invalid state: S" + std::to_string(state) + "\r\nFunction call: " +
                   request + "\r\nWhich supports only following states:\r\n";
        // A state list, when one follows, is written as "n," items.
        if (!whatText.empty() && whatText.back() == ',') whatText.pop_back();
        return whatText.c_str();
    } catch (...) {
        return InvalidResponseError::what();
    }
}

PPEKSpecificError::PPEKSpecificError(const std::string& request, std::int32_t ppekCode)
    : InvalidResponseError(request, Fm::kPpekkSpecific), ppekCode(ppekCode) {}

const char* PPEKSpecificError::what() const noexcept {
    try {
        whatText = std::string(InvalidResponseError::what()) + "\r\nTranslates to code: " +
                   std::to_string(ppekCode) + " - " + ppekCodeText(ppekCode);
        return whatText.c_str();
    } catch (...) {
        return InvalidResponseError::what();
    }
}

TcpError::TcpError(const std::string& request) : InvalidResponseError(request, Fm::kTcpFailed) {}

const char* TcpError::what() const noexcept {
    try {
        whatText = std::string("KX9100 is unable to communicate with ZORV PPEK\r\nError Details(TCP): ") +
                   InvalidResponseError::what();
        return whatText.c_str();
    } catch (...) {
        return InvalidResponseError::what();
    }
}

RecoveryDepthError::RecoveryDepthError(const std::string& request)
    : Error("FMInterfaceDLL recovery stopped after " + std::to_string(kMaxDepth) +
            " nested attempts on request: " + request) {}

TextError::TextError(char32_t codePoint, std::size_t position)
    : Error("Text for the PPEKK cannot hold " + Platform::codePointText(codePoint) + " (character " +
            std::to_string(position) + "): only characters of Windows-1250 can be sent") {}

std::string ppekkText(const std::string& utf8) {
    if (const auto bad = Platform::firstUnencodable(utf8)) throw TextError(bad->codePoint, bad->position);
    return Platform::utf8ToAnsi(utf8);
}

std::string errorTextUtf8(const std::exception& error) {
    if (dynamic_cast<const LibraryError*>(&error)) return error.what();
    return Platform::ansiToUtf8(error.what());
}

}  // namespace Zorv
