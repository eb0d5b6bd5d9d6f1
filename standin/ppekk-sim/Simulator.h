#pragma once
// The PPEKK simulator's state and rules, without any networking.
//
// Variables are texts; items are separated by ";" and counted from 0.
//   B51  the pending error record: item 0 is 1 while a document awaits
//        correction, item 1 is the PPEKK error code
//   F11  the PPEKK status: item 5 is the state; 2 or more means a receipt
//        is open
// A script answers chosen requests instead of the rules, in order, one
// queue per entry point; an empty queue leaves the rules to answer.
//
// Threads: one thread at a time; the server calls it from its io_context's
// one thread for every session.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/ResponseCode.h"
#include "ppekk/PpekkVariables.h"
#include "protocol/Protocol.h"

namespace Standin {

// Codes of the simulated PPEKK.
inline constexpr std::int32_t kStateForbids = Zorv::Fm::kStateForbids;
inline constexpr std::int32_t kPpekkSpecific = Zorv::Fm::kPpekkSpecific;
inline constexpr std::int32_t kNoDocumentToCorrect = 46;  // B51 item 1 after 253
inline constexpr std::int32_t kBadCorrectionText = 48;  // B51 item 1 after 253
inline constexpr std::int32_t kUnknownVariable = 2;

// The variables and items the tool relies on, as the tool names them, and
// the one only the simulator's rules read: B51 item 0, 1 while a document
// awaits correction.
using Zorv::Ppekk::kErrorCode;
using Zorv::Ppekk::kErrorRecord;
using Zorv::Ppekk::kState;
using Zorv::Ppekk::kStatusRecord;
inline constexpr Zorv::Ppekk::VariableItem kAwaitingFlag{kErrorRecord, 0};

class Script {
public:
    struct Step {
        bool drop = false;    // close the connection instead of answering
        bool stall = false;   // take the request and never answer it
        std::int32_t code = 0;
    };

    // Lines "ENTRY CODE", "ENTRY drop" or "ENTRY stall"; blank lines and lines starting
    // with "#" are skipped. On a bad line returns nothing and names the
    // line in `error`.
    static std::optional<Script> parse(const std::string& text, std::string& error);

    // The next scripted answer for `entry`, consumed; empty when none is left.
    std::optional<Step> next(Entry entry);

private:
    std::map<Entry, std::deque<Step>> queues_;
};

struct Outcome {
    // silent: no answer, and the connection ends (a notice such as
    // closeFM); stall: no answer, and the connection stays open.
    enum class Kind { answer, drop, silent, stall };
    Kind kind = Kind::answer;
    Reply reply;
};

class Simulator {
public:
    using Variables = std::map<std::string, std::string>;

    // B51 "1;0;0;0" (a document awaits correction), F11 "0;0;0;0;0;1"
    // (state 1, no receipt open).
    static Variables defaultVariables();

    explicit Simulator(Variables variables = defaultVariables(), Script script = {});

    // closeFM is a notice and gets Kind::silent.
    Outcome handle(const Request& request);

    const Variables& variables() const { return variables_; }

private:
    Reply answer(const Request& request);
    std::int32_t correct(const std::string& text);
    bool receiptOpen() const;
    bool awaitingCorrection() const;
    // Grows the variable to hold the item when it is shorter.
    void setItem(Zorv::Ppekk::VariableItem at, const std::string& value);

    Variables variables_;
    Script script_;
};

// Splits at ";": n separators give n + 1 items.
std::vector<std::string> splitItems(const std::string& text);
std::string joinItems(const std::vector<std::string>& items);

// DDMMYYYYhhmmss naming a real calendar date and time of day.
bool isValidDateTime(std::string_view text);

}  // namespace Standin
