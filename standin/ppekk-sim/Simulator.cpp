/*
 * Answers each request from a map of variable texts, either as a script dictates or by a small set
 * of rules. handle() takes closeFM out first, then asks the script, and only when that entry's
 * queue is empty does answer() apply the rules. The rules keep their state in the variables alone:
 * correct() tests items through receiptOpen() and awaitingCorrection() and records its result with
 * setItem(), so a later read of the variable shows it. Items that are missing or not numbers are
 * tolerated throughout.
 */
#include "ppekk-sim/Simulator.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace Standin {
namespace {

// The whole text must be one decimal number: std::from_chars skips no spaces and takes no plus
// sign, and the `ptr != end` test refuses leftovers, so "-5" gives -5 while "12x" and " 12" give
// nothing. A value too big for 64 bits also gives nothing.
std::optional<std::int64_t> toNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// An index past the end gives an empty string, which toNumber() then refuses, so callers need no
// range check of their own.
std::string item(const std::string& text, std::size_t index) {
    const auto items = splitItems(text);
    return index < items.size() ? items[index] : std::string();
}

// A text argument; empty when the request does not carry one there.
std::string textArg(const Request& request, std::size_t index) {
    if (index >= request.args.size()) return std::string();
    const auto* text = std::get_if<std::string>(&request.args[index]);
    return text ? *text : std::string();
}

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

// The result has at least one item: an empty text gives one empty item, and "1;0;" gives "1", "0"
// and "".
std::vector<std::string> splitItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (auto sep = text.find(';'); sep != std::string::npos; sep = text.find(';', start)) {
        items.push_back(text.substr(start, sep - start));
        start = sep + 1;
    }
    // After a trailing separator `start` equals the text's size, where substr() gives an empty
    // string instead of throwing.
    items.push_back(text.substr(start));
    return items;
}

// Undoes splitItems(), provided no item itself contains ";".
std::string joinItems(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(';');
        out += items[i];
    }
    return out;
}

bool isValidDateTime(std::string_view text) {
    if (text.size() != 14) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // The dereference relies on the digit check above: with digits only and at most four of them,
    // toNumber() cannot fail and the value fits an int.
    const auto field = [&](std::size_t pos, std::size_t len) {
        return static_cast<int>(*toNumber(text.substr(pos, len)));
    };
    const int day = field(0, 2), month = field(2, 2), year = field(4, 4);
    const int hour = field(8, 2), minute = field(10, 2), second = field(12, 2);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays.
    if (month < 1 || month > 12 || year < 1) return false;
    // 29022024 passes because 28 + 1 = 29 days, while 29022023 is refused. The time fields need no
    // lower bound, as digits cannot make a negative number.
    const int days = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return day >= 1 && day <= days && hour <= 23 && minute <= 59 && second <= 59;
}

// All or nothing: the first bad line discards the steps already read.
std::optional<Script> Script::parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string name, code, extra;
        words >> name;
        if (name.empty() || name.front() == '#') continue;
        // `extra` is read only to catch a third word; it stays empty on a good line.
        words >> code >> extra;
        const auto entry = entryFromName(name);
        const auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return std::nullopt;
        };
        // handle() never asks the script about closeFM, so a step queued for it could never be
        // used.
        if (!entry || *entry == Entry::closeFM) return bad("unknown or unanswered entry point");
        if (code.empty() || !extra.empty()) return bad("expected ENTRY CODE");
        Step step;
        if (code == "drop") {
            step.drop = true;
        } else if (code == "stall") {
            step.stall = true;
        } else {
            // Parsed as 64 bits and then narrowed, so 2147483648 is refused here and cannot wrap
            // to a negative code.
            const auto value = toNumber(code);
            if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
                *value > std::numeric_limits<std::int32_t>::max()) return bad("code is not a 32-bit integer");
            step.code = static_cast<std::int32_t>(*value);
        }
        script.queues_[*entry].push_back(step);
    }
    return script;
}

std::optional<Script::Step> Script::next(Entry entry) {
    auto& queue = queues_[entry];
    if (queue.empty()) return std::nullopt;
    // Copied before pop_front(), which destroys the element.
    const Step step = queue.front();
    queue.pop_front();
    return step;
}

Simulator::Variables Simulator::defaultVariables() {
    return {{kErrorRecord, "1;0;0;0"}, {kStatusRecord, "0;0;0;0;0;1"}};
}

Simulator::Simulator(Variables variables, Script script)
    : variables_(std::move(variables)), script_(std::move(script)) {}

// A scripted step replaces the rules altogether: a scripted success for korektaBloku leaves the
// awaiting flag as it was.
Outcome Simulator::handle(const Request& request) {
    Outcome outcome;
    if (request.entry == Entry::closeFM) {
        outcome.kind = Outcome::Kind::silent;
        return outcome;
    }
    if (const auto step = script_.next(request.entry)) {
        if (step->drop) {
            outcome.kind = Outcome::Kind::drop;
            return outcome;
        }
        if (step->stall) {
            outcome.kind = Outcome::Kind::stall;
            return outcome;
        }
        outcome.reply.code = step->code;
        // A scripted success of a read still delivers the value.
        if (step->code == Zorv::Fm::kSuccess && request.entry == Entry::getVariableResultObject) {
            const auto it = variables_.find(textArg(request, 1));
            // An unknown variable gives an empty payload here, not an absent one, unlike answer(),
            // which returns kUnknownVariable without a payload.
            outcome.reply.payload = it == variables_.end() ? std::string() : it->second;
        }
        return outcome;
    }
    outcome.reply = answer(request);
    return outcome;
}

// The reply starts as code 0 without payload, so the entries that only break out of the switch
// report success and change nothing.
Reply Simulator::answer(const Request& request) {
    Reply reply;
    switch (request.entry) {
    case Entry::getVariableResultObject: {
        const auto it = variables_.find(textArg(request, 1));
        if (it == variables_.end()) {
            reply.code = kUnknownVariable;
        } else {
            reply.payload = it->second;
        }
        break;
    }
    case Entry::korektaBloku:
        reply.code = correct(textArg(request, 1));
        break;
    case Entry::paragonEnd:
    case Entry::destroyParagon:
        // State 1 is below the 2 that receiptOpen() looks for, so either call closes an open
        // receipt.
        setItem(kState, "1");
        break;
    case Entry::openFM:
    case Entry::closeFM:
    case Entry::clearDisplay:
        break;
    }
    return reply;
}

// The order of the checks decides the code: an open receipt wins and leaves the error item
// untouched, then comes the lack of a pending document, then the text. The two later refusals
// return kPpekkSpecific and leave the detail in the error item.
std::int32_t Simulator::correct(const std::string& text) {
    if (receiptOpen()) return kStateForbids;
    if (!awaitingCorrection()) {
        setItem(kErrorCode, std::to_string(kNoDocumentToCorrect));
        return kPpekkSpecific;
    }
    // The text must equal the current record byte for byte, or be a date and time. A refusal
    // rewrites item 1, so after "1;0;0;0" becomes "1;48;0;0" only the new text matches.
    if (text != variables_[kErrorRecord] && !isValidDateTime(text)) {
        setItem(kErrorCode, std::to_string(kBadCorrectionText));
        return kPpekkSpecific;
    }
    // With the flag cleared, a repeated correction is refused with kNoDocumentToCorrect.
    setItem(kAwaitingFlag, "0");
    setItem(kErrorCode, "0");
    return Zorv::Fm::kSuccess;
}

// A missing variable, a missing item or one that is not a number counts as no open receipt.
bool Simulator::receiptOpen() const {
    const auto it = variables_.find(kState.variable);
    if (it == variables_.end()) return false;
    const auto state = toNumber(item(it->second, kState.position));
    return state && *state >= 2;
}

bool Simulator::awaitingCorrection() const {
    const auto it = variables_.find(kAwaitingFlag.variable);
    if (it == variables_.end()) return false;
    const auto flag = toNumber(item(it->second, kAwaitingFlag.position));
    return flag && *flag != 0;
}

// Creates the variable if it is missing. Setting item 5 of an empty text to "1" gives ";;;;;1".
// `value` must not contain ";", or the later items would shift.
void Simulator::setItem(Zorv::Ppekk::VariableItem at, const std::string& value) {
    std::string& text = variables_[at.variable];
    auto items = splitItems(text);
    if (items.size() <= at.position) items.resize(at.position + 1);
    items[at.position] = value;
    text = joinItems(items);
}

}  // namespace Standin
