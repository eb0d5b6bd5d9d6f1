/*
 * Turns a caught exception into plain facts for reports: class name, codes where it has them, and
 * UTF-8 text. The name comes from the first matching row of a table, the codes from separate
 * casts.
 */
#include "journal/ErrorFacts.h"

#include <utility>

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

// Each class's name, most derived first: the first that matches names it.
constexpr std::pair<bool (*)(const std::exception&), const char*> kClasses[] = {
    {is<InvalidStateError>, "InvalidStateError"},
    {is<PPEKSpecificError>, "PPEKSpecificError"},
    {is<TcpError>, "TcpError"},
    {is<EKasaSpecificError>, "EKasaSpecificError"},
    {is<InvalidResponseError>, "InvalidResponseError"},
    {is<BatError>, "BatError"},
    {is<RangeError>, "RangeError"},
    {is<GetVarWrapper::ConversionError>, "ConversionError"},
    {is<RecoveryDepthError>, "RecoveryDepthError"},
    {is<LibraryTextError>, "LibraryTextError"},
    {is<TextError>, "TextError"},
    {is<LibraryError>, "LibraryError"},
    {is<ConfigValueError>, "ConfigValueError"},
    {is<UntrustedFileError>, "UntrustedFileError"},
    {is<Error>, "Error"},
};

std::string classOf(const std::exception& error) {
    // A TcpError also matches the InvalidResponseError and Error rows, so a new class must stand
    // above its bases. A std::bad_alloc matches no row.
    for (const auto& [matches, name] : kClasses) {
        if (matches(error)) return name;
    }
    return "Exception";
}

}  // namespace

ErrorFacts describeError(const std::exception& error) {
    ErrorFacts facts{classOf(error), std::nullopt, std::nullopt, errorTextUtf8(error)};
    // The cast also accepts subclasses, so a TcpError reports -10201.
    if (const auto* response = dynamic_cast<const InvalidResponseError*>(&error)) {
        facts.responseCode = response->getResponseCode();
    }
    // Fills the second code beside the first: a PPEKSpecificError for code 17 reports responseCode
    // 253 and ppekCode 17.
    if (const auto* ppek = dynamic_cast<const PPEKSpecificError*>(&error)) facts.ppekCode = ppek->getPpekCode();
    return facts;
}

}  // namespace Zorv
