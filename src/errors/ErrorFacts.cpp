/*
 * Flattens an exception into ErrorFacts: kind and text are filled for every error, while each code
 * is added only when the matching cast succeeds.
 */
#include "errors/ErrorFacts.h"

#include "errors/Errors.h"

namespace Zorv {

ErrorFacts describeError(const std::exception& error) {
    ErrorFacts facts{errorKindOf(error), std::nullopt, std::nullopt, errorTextUtf8(error)};
    if (const auto* response = dynamic_cast<const InvalidResponseError*>(&error)) {
        facts.responseCode = response->getResponseCode();
    }
    if (const auto* ppek = dynamic_cast<const PPEKSpecificError*>(&error)) facts.ppekCode = ppek->getPpekCode();
    return facts;
}

}  // namespace Zorv
