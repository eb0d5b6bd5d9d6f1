// korekta --json: any bytes in any field of an outcome.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Properties.h"
#include "cli/CommandOutcome.h"
#include "errors/ErrorKinds.h"

namespace Zorv::Fuzz {

namespace {

// The input cut into pieces at each zero byte; missing pieces are empty.
std::vector<std::string> pieces(std::string_view input, std::size_t count) {
    std::vector<std::string> out(1);
    for (char c : input) {
        if (c == '\0' && out.size() < count) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    out.resize(count);
    return out;
}

std::int32_t numberOf(const std::string& text) {
    std::int32_t n = 0;
    std::memcpy(&n, text.data(), std::min(text.size(), sizeof n));
    return n;
}

}  // namespace

void jsonOneObject(std::string_view input) {
    const std::vector<std::string> p = pieces(input, 9);
    CommandOutcome outcome;
    outcome.command = p[0];
    if (!p[1].empty()) outcome.host = p[1];
    outcome.exitCode = numberOf(p[2]);
    outcome.output = p[3];
    outcome.fields["record"] = p[4];
    outcome.fields["state"] = numberOf(p[5]);
    if (!p[6].empty()) {
        std::optional<std::int32_t> ppekCode;
        if (p[6].size() % 2) ppekCode = numberOf(p[6]);
        // Any kind: the class's name comes from its row.
        const auto kind =
            static_cast<ErrorKind>(static_cast<std::size_t>(numberOf(p[7]) & 0xFF) % std::size(kErrorKinds));
        outcome.error = ErrorFacts{kind, numberOf(p[6]), ppekCode, p[8]};
    }

    const std::string line = jsonText(outcome);
    if (line.find('\n') != std::string::npos) fail("json: the object takes more than one line");
    if (!isOneJsonObject(line)) fail("json: not one JSON object in valid UTF-8");
    // A field that was UTF-8 comes back as it was.
    const nlohmann::json read = nlohmann::json::parse(line);
    if (isValidUtf8(p[3]) && !p[3].empty() && read["output"] != p[3]) fail("json: output did not come back");
    if (isValidUtf8(p[4]) && read["record"] != p[4]) fail("json: a command's field did not come back");
    if (outcome.error && isValidUtf8(p[8]) && read["error"]["text"] != p[8]) {
        fail("json: the error's text did not come back");
    }
}

}  // namespace Zorv::Fuzz
