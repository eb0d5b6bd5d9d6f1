/*
 * Builds the --json object in a fixed order, which ordered_json keeps: the common keys, the
 * command's own fields, then error. Absent values are written as null rather than left out, so a
 * script finds the same common keys on success and on failure.
 */
#include "cli/CommandOutcome.h"

#include "errors/Errors.h"

namespace Zorv {

namespace {

template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string jsonText(const CommandOutcome& outcome) {
    using Json = nlohmann::ordered_json;
    Json json = Json::object();
    // Depends on the error alone; exitCode is not consulted.
    json["success"] = !outcome.error.has_value();
    json["command"] = outcome.command.empty() ? Json(nullptr) : Json(outcome.command);
    json["host"] = orNull(outcome.host);
    json["exitCode"] = outcome.exitCode;
    json["output"] = outcome.output.empty() ? Json(nullptr) : Json(outcome.output);
    // A field named like a key above would replace its value, and one named "error" would be
    // replaced below.
    for (const auto& [name, value] : outcome.fields.items()) json[name] = value;
    if (outcome.error) {
        const ErrorFacts& e = *outcome.error;
        json["error"] = Json{{"class", e.className()},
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
