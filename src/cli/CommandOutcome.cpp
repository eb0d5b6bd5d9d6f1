#include "cli/CommandOutcome.h"

#include "errors/Errors.h"
#include "platform/TextCodec.h"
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
    if (is<TextError>(error)) return "TextError";
    if (is<LibraryError>(error)) return "LibraryError";
    if (is<ConfigValueError>(error)) return "ConfigValueError";
    if (is<Error>(error)) return "Error";
    return "Exception";
}

template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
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

std::string ppekCodeTextUtf8(std::int32_t code) { return Platform::cp1250ToUtf8(ppekCodeText(code)); }

std::string jsonText(const CommandOutcome& outcome) {
    using Json = nlohmann::ordered_json;
    Json json = Json::object();
    json["success"] = !outcome.error.has_value();
    json["command"] = outcome.command.empty() ? Json(nullptr) : Json(outcome.command);
    json["host"] = orNull(outcome.host);
    json["exitCode"] = outcome.exitCode;
    json["output"] = outcome.output.empty() ? Json(nullptr) : Json(outcome.output);
    for (const auto& [name, value] : outcome.fields.items()) json[name] = value;
    if (outcome.error) {
        const ErrorFacts& e = *outcome.error;
        json["error"] = Json{{"class", e.className},
                             {"responseCode", orNull(e.responseCode)},
                             {"ppekkCode", orNull(e.ppekCode)},
                             {"ppekkCodeText", e.ppekCode ? Json(ppekCodeTextUtf8(*e.ppekCode)) : Json(nullptr)},
                             {"text", e.text}};
    } else {
        json["error"] = nullptr;
    }
    // Control characters and quotes are escaped; letters stay UTF-8.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Zorv
