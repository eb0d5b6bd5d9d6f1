#pragma once
// The PPEKK error codes fix-error --only-codes lets korekta correct, as
// typed: codes and ranges separated by commas, such as "7,41-44". A code
// is a decimal number from 0 to 2147483647 (0: a document awaits
// correction without an error code); a range "A-B" holds A to B, A not
// above B. Nothing else is a list: no blanks, no signs, no empty item.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorv {

class CodeList {
public:
    // The list `text` names; none when it is not one, and `problem` says
    // why.
    static std::optional<CodeList> parse(std::string_view text, std::string& problem);

    bool contains(std::int32_t code) const;

private:
    // Each from and to, inclusive.
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges_;
};

}  // namespace Zorv
