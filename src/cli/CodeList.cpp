/*
 * Turns a typed list into inclusive pairs of codes and tests codes against them. parse splits at
 * commas and then at a dash, and code reads each number. The pairs stay in typed order, neither
 * sorted nor merged, so overlaps and duplicates change nothing in contains.
 */
#include "cli/CodeList.h"

#include <charconv>
#include <limits>

namespace Zorv {

namespace {

// A code: digits only, within the 32-bit range.
std::optional<std::int32_t> code(std::string_view text) {
    // from_chars alone would accept a leading minus, so the digits are checked first. A number too
    // large, such as 2147483648, comes back from it as an error.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CodeList> CodeList::parse(std::string_view text, std::string& problem) {
    CodeList list;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const std::size_t dash = item.find('-');
        const auto from = code(item.substr(0, dash));
        // A lone code becomes a range of one: "7,41-44" gives 7 to 7 and 41 to 44. Only the first
        // dash splits, so "1-2-3" leaves "2-3", which code refuses.
        const auto to = dash == std::string_view::npos ? from : code(item.substr(dash + 1));
        if (!from || !to) {
            problem = "'" + std::string(item) + "' is neither a code (0 to " +
                      std::to_string(std::numeric_limits<std::int32_t>::max()) +
                      ") nor a range of two (41-44); a list is codes and ranges separated by commas, such as 7,41-44";
            return std::nullopt;
        }
        if (*from > *to) {
            problem = "the range " + std::string(item) + " ends before it begins";
            return std::nullopt;
        }
        list.ranges_.emplace_back(*from, *to);
        if (comma == std::string_view::npos) return list;
        // After a trailing comma, start equals the text's length; the next item is then empty and
        // refused.
        start = comma + 1;
    }
}

bool CodeList::contains(std::int32_t code) const {
    for (const auto& [from, to] : ranges_) {
        if (code >= from && code <= to) return true;
    }
    return false;
}

}  // namespace Zorv
