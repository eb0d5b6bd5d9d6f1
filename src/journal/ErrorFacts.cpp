#include "journal/ErrorFacts.h"

#include "config/ConfigValueError.h"
#include "errors/Errors.h"
#include "fm/LibraryError.h"
#include "wrapper/GetVarWrapper.h"

namespace Zorv {

namespace {

template <typename T>
bool is(const std::exception& error) {
    return dynamic_cast<const T*>(&error) != nullptr;
}

// Most derived first.
std::string classOf(const std::exception& error) {
    if (is<InvalidStateError>(error)) return "InvalidStateError";
    if (is<PPEKSpecificError>(error)) return "PPEKSpecificError";
    if (is<TcpError>(error)) return "TcpError";
    if (is<EKasaSpecificError>(error)) return "EKasaSpecificError";
    if (is<InvalidResponseError>(error)) return "InvalidResponseError";
    if (is<BatError>(error)) return "BatError";
    if (is<RangeError>(error)) return "RangeError";
    if (is<GetVarWrapper::ConversionError>(error)) return "ConversionError";
    if (is<RecoveryDepthError>(error)) return "RecoveryDepthError";
    if (is<LibraryTextError>(error)) return "LibraryTextError";
    if (is<TextError>(error)) return "TextError";
    if (is<LibraryError>(error)) return "LibraryError";
    if (is<ConfigValueError>(error)) return "ConfigValueError";
    if (is<UntrustedFileError>(error)) return "UntrustedFileError";
    if (is<Error>(error)) return "Error";
    return "Exception";
}

}  // namespace

ErrorFacts describeError(const std::exception& error) {
    ErrorFacts facts{classOf(error), std::nullopt, std::nullopt, errorTextUtf8(error)};
    if (const auto* response = dynamic_cast<const InvalidResponseError*>(&error)) {
        facts.responseCode = response->getResponseCode();
    }
    if (const auto* ppek = dynamic_cast<const PPEKSpecificError*>(&error)) facts.ppekCode = ppek->getPpekCode();
    return facts;
}

}  // namespace Zorv
