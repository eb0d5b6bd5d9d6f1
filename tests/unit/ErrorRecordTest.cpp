// What the pending error record (B51) says: the one reading of its items
// that the simulator, status, fix-error --only-codes and the correction
// whose reply was lost share.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ppekk/ErrorRecord.h"

using Zorv::Ppekk::ErrorRecord;

namespace {

struct RecordCase {
    const char* record;
    std::optional<std::int32_t> awaiting;
    std::optional<std::int32_t> code;
    std::optional<bool> pending;
};

const RecordCase kRecords[] = {
    // The simulator's own records: its default, a refused correction, a
    // corrected one, a refused text.
    {"1;0;0;0", 1, 0, true},
    {"0;46;0;0", 0, 46, false},
    {"0;0;0;0", 0, 0, false},
    {"1;48;0;0", 1, 48, true},
    // Item 0 set wins over a code that says nothing is left.
    {"1;46;0;0", 1, 46, true},
    {"-1;0", -1, 0, true},
    // Item 0 not set: item 1 alone tells, 0 and 46 being nothing to correct.
    {"0;7;0;0", 0, 7, true},
    {"0;-3", 0, -3, true},
    {"null;7", 0, 7, true},
    {"null;46", 0, 46, false},
    {";46;0", std::nullopt, 46, false},
    {"x;0", std::nullopt, 0, false},
    {"x;12", std::nullopt, 12, true},
    {"0;null", 0, 0, false},
    // Read as the variable reader converts an item: blanks, signs, what
    // follows the digits, "null" in lower case only, the 32-bit range.
    {" 1;0", 1, 0, true},
    {"+0; 46abc", 0, 46, false},
    {"0;2147483648", 0, std::nullopt, std::nullopt},
    // Too short, or item 1 not a number: only item 0 can tell.
    {"1", 1, std::nullopt, true},
    {"0", 0, std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt, std::nullopt},
    {"0;NULL", 0, std::nullopt, std::nullopt},
    {"1;x7", 1, std::nullopt, true},
};

}  // namespace

TEST(ErrorRecord, ItemsAndWhetherADocumentAwaitsCorrection) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.record);
        const ErrorRecord got = ErrorRecord::read(c.record);
        EXPECT_EQ(got.awaiting, c.awaiting);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.pending(), c.pending);
    }
}
