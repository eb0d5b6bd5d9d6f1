/*
 * Exercises the wire format from both directions. Requests and replies are encoded and decoded
 * again, and hand-built byte strings then pin the exact layout, so an encoder and decoder that
 * changed together would still be caught. Broken bodies and streams follow, built from the same
 * little-endian helper. The last tests cover the text form of requests, host and port splitting,
 * and entry names. The tests share no mutable state and can run in any order.
 */
#include "protocol/Protocol.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace std::string_literals;
using Standin::Entry;
using Standin::FrameSplit;
using Standin::Reply;
using Standin::Request;

namespace {

// Lowest byte first, whatever the byte order of the host: le32(11) gives 0B 00 00 00. Expected
// bytes come from here rather than from the encoder under test.
std::string le32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// Drops the length header. The frame must be at least kFrameHeaderSize long, since substr throws
// when the start lies past the end.
std::string bodyOf(const std::string& frame) {
    return frame.substr(Standin::kFrameHeaderSize);
}

// --- Round trips ----------------------------------------------------------

class RequestRoundTrip : public testing::TestWithParam<Request> {};

TEST_P(RequestRoundTrip, DecodesToWhatWasEncoded) {
    const auto frame = Standin::encodeRequest(GetParam());
    ASSERT_TRUE(frame);
    const auto split = Standin::splitFrame(*frame);
    ASSERT_EQ(split.status, FrameSplit::Status::complete);
    // Nothing may be left over: a smaller count would make a reader of a stream take the tail of
    // this frame for the next header.
    EXPECT_EQ(split.consumed, frame->size());
    std::string error;
    const auto decoded = Standin::decodeRequest(split.body, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, GetParam());
}

// The rows cover empty text, no arguments, negative numbers and the largest 32-bit integer. The s
// suffix keeps embedded zeros, so "a\0b\0"s is four characters long. "Ukon\xE8" and "enie" are
// separate literals because the e would otherwise be read as a further hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    EveryEntry, RequestRoundTrip,
    testing::Values(Request{Entry::openFM, {"127.0.0.1:30000"s}},
                    Request{Entry::openFM, {""s}},
                    Request{Entry::closeFM, {}},
                    Request{Entry::clearDisplay, {1, 0, " "s}},
                    Request{Entry::getVariableResultObject, {-32768, "B51"s}},
                    Request{Entry::korektaBloku, {1, "a\0b\0"s}},
                    // Windows-1250: "Ukončenie" with 0xE8 for c-caron.
                    Request{Entry::korektaBloku, {2147483647, "Ukon\xE8" "enie"s}},
                    Request{Entry::paragonEnd, {1, -1, 0}},
                    Request{Entry::destroyParagon, {1, 0, "Ukoncenie blocku"s}}));

class ReplyRoundTrip : public testing::TestWithParam<Reply> {};

TEST_P(ReplyRoundTrip, DecodesToWhatWasEncoded) {
    const auto frame = Standin::encodeReply(GetParam());
    ASSERT_TRUE(frame);
    std::string error;
    const auto decoded = Standin::decodeReply(bodyOf(*frame), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, GetParam());
}

// No payload and an empty payload are different replies and must stay so. The last row fills a
// body exactly: 4 bytes of code, 1 of flag and 4 of length leave kMaxFrameBody - 9 for the
// payload.
INSTANTIATE_TEST_SUITE_P(
    CodesAndPayloads, ReplyRoundTrip,
    testing::Values(Reply{0, std::nullopt}, Reply{-10201, std::nullopt}, Reply{253, std::nullopt},
                    Reply{0, ""s}, Reply{0, "1;0;0;0"s}, Reply{0, "\0\0x\0"s},
                    Reply{0, "\x8A\x9E\xE8"s},
                    Reply{0, std::string(Standin::kMaxFrameBody - 9, 'x')}));

// --- The wire format is pinned --------------------------------------------

TEST(ProtocolWire, RequestBytes) {
    const auto frame = Standin::encodeRequest(Request{Entry::korektaBloku, {-2, "AB"s}});
    ASSERT_TRUE(frame);
    // Entry 5, two arguments, then tag 1 with -2 in two's complement, and tag 2 with a length and
    // the text. That is 2 + 5 + 5 + 2 = 14 bytes, the number the header must carry.
    const std::string body = "\x05\x02"s + "\x01" + le32(0xFFFFFFFE) + "\x02" + le32(2) + "AB";
    EXPECT_EQ(*frame, le32(static_cast<std::uint32_t>(body.size())) + body);
}

TEST(ProtocolWire, ReplyBytes) {
    // Code and flag alone make 5 bytes. The flag needs the s suffix: as a plain literal, "\x00"
    // would append nothing.
    EXPECT_EQ(Standin::encodeReply(Reply{253, std::nullopt}), le32(5) + le32(253) + "\x00"s);
    // With a payload the body is 4 + 1 + 4 + 2 = 11 bytes, and the zero inside the payload counts
    // towards its length.
    EXPECT_EQ(Standin::encodeReply(Reply{0, "\0z"s}), le32(11) + le32(0) + "\x01"s + le32(2) + "\0z"s);
}

// --- Encoding refuses what the wire cannot carry --------------------------

TEST(ProtocolEncode, RefusesWrongSignaturesAndOversizedBodies) {
    EXPECT_FALSE(Standin::encodeRequest(Request{Entry::openFM, {1}}));
    EXPECT_FALSE(Standin::encodeRequest(Request{Entry::openFM, {}}));
    EXPECT_FALSE(Standin::encodeRequest(Request{Entry::paragonEnd, {1, 0, "0"s}}));
    EXPECT_FALSE(Standin::encodeRequest(Request{static_cast<Entry>(99), {}}));
    // The text alone is as long as a whole body may be, so the entry, count, tags, integer and
    // length push it over the limit.
    EXPECT_FALSE(Standin::encodeRequest(Request{Entry::korektaBloku, {1, std::string(Standin::kMaxFrameBody, 'x')}}));
    // One byte too many: 9 bytes in front of kMaxFrameBody - 8 make kMaxFrameBody + 1. The largest
    // payload that fits is among the round trips.
    EXPECT_FALSE(Standin::encodeReply(Reply{0, std::string(Standin::kMaxFrameBody - 8, 'x')}));
}

// --- Malformed bodies -------------------------------------------------------

struct BadBody {
    // Becomes part of the test's name through printName, so it must be unique in its suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::string body;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes.
void PrintTo(const BadBody& c, std::ostream* os) {
    *os << c.name;
}

std::string printName(const testing::TestParamInfo<BadBody>& info) {
    return info.param.name;
}

class MalformedRequest : public testing::TestWithParam<BadBody> {};

// A refusal must also fill in the error text; an empty result alone is not enough.
TEST_P(MalformedRequest, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(Standin::decodeRequest(GetParam().body, &error));
    EXPECT_FALSE(error.empty());
}

// A well-formed body of 15 bytes. Cases below cut off its last byte or add one, so that the length
// is the only thing wrong with them.
const std::string kKorekta = "\x05\x02"s + "\x01" + le32(1) + "\x02" + le32(3) + "abc";

// Each body breaks one rule where it can. WrongTag has a text of length 0 where the integer
// belongs, so its lengths are in order and only the tag is wrong. HugeTextLength guards the bounds
// check: the text starts at offset 12, and 12 + 0xFFFFFFFF wraps to 11 in 32 bits, which would
// look as if it fitted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequest,
    testing::Values(BadBody{"Empty", ""},
                    BadBody{"OnlyEntry", "\x05"},
                    BadBody{"EntryZero", "\x00\x00"s},
                    BadBody{"EntryEight", "\x08\x00"s},
                    BadBody{"EntryMax", "\xFF\x00"s},
                    BadBody{"TooFewArgs", "\x05\x01"s + "\x01" + le32(1)},
                    BadBody{"TooManyArgs", "\x02\x01"s + "\x01" + le32(1)},
                    BadBody{"WrongTag", "\x05\x02"s + "\x02" + le32(0) + "\x02" + le32(0)},
                    BadBody{"UnknownTag", "\x05\x02"s + "\x03" + le32(1) + "\x02" + le32(0)},
                    BadBody{"TruncatedInteger", "\x05\x02"s + "\x01" + "\x01\x00"s},
                    BadBody{"TextPastEnd", kKorekta.substr(0, kKorekta.size() - 1)},
                    BadBody{"HugeTextLength", "\x05\x02"s + "\x01" + le32(1) + "\x02" + le32(0xFFFFFFFF) + "abc"},
                    BadBody{"TrailingByte", kKorekta + "!"},
                    BadBody{"Oversized", std::string(Standin::kMaxFrameBody + 1, '\x02')}),
    printName);

class MalformedReply : public testing::TestWithParam<BadBody> {};

TEST_P(MalformedReply, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(Standin::decodeReply(GetParam().body, &error));
    EXPECT_FALSE(error.empty());
}

// The flag after the code may be only 0 or 1. Bytes after the announced end are refused with and
// without a payload, and TruncatedLength stops after two of the four length bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReply,
    testing::Values(BadBody{"Empty", ""},
                    BadBody{"ShortCode", "\x00\x00\x00"s},
                    BadBody{"NoFlag", le32(0)},
                    BadBody{"BadFlag", le32(0) + "\x02"},
                    BadBody{"TruncatedLength", le32(0) + "\x01" + "\x03\x00"s},
                    BadBody{"PayloadPastEnd", le32(0) + "\x01" + le32(4) + "abc"},
                    BadBody{"HugePayloadLength", le32(0) + "\x01" + le32(0xFFFFFFFF)},
                    BadBody{"TrailingAfterNoPayload", le32(0) + "\x00"s + "x"},
                    BadBody{"TrailingAfterPayload", le32(0) + "\x01" + le32(1) + "ab"}),
    printName);

// --- Splitting a stream into frames ----------------------------------------

struct SplitCase {
    const char* name;
    std::string stream;
    FrameSplit::Status status;
    std::string body;
    // Header and body together for a complete frame, 0 for an incomplete or invalid one.
    std::size_t consumed;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(FrameSplitting, FindsTheFirstFrame) {
    const auto& c = GetParam();
    const auto split = Standin::splitFrame(c.stream);
    EXPECT_EQ(split.status, c.status);
    EXPECT_EQ(std::string(split.body), c.body);
    EXPECT_EQ(split.consumed, c.consumed);
}

// TwoFrames consumes 4 + 1 = 5 bytes and leaves the second frame for the next call. The limit is
// judged from the header alone: kMaxFrameBody with no body yet is merely incomplete, while one
// more is invalid at once, without waiting for bytes that should never be accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSplitting,
    testing::Values(
        SplitCase{"Empty", "", FrameSplit::Status::incomplete, "", 0},
        SplitCase{"PartialHeader", "\x03\x00"s, FrameSplit::Status::incomplete, "", 0},
        SplitCase{"PartialBody", le32(5) + "abc", FrameSplit::Status::incomplete, "", 0},
        SplitCase{"EmptyBody", le32(0), FrameSplit::Status::complete, "", 4},
        SplitCase{"Exact", le32(3) + "a\0c"s, FrameSplit::Status::complete, "a\0c"s, 7},
        SplitCase{"TwoFrames", le32(1) + "x" + le32(1) + "y", FrameSplit::Status::complete, "x", 5},
        SplitCase{"LargestBody", le32(Standin::kMaxFrameBody), FrameSplit::Status::incomplete, "", 0},
        SplitCase{"OneTooLarge", le32(Standin::kMaxFrameBody + 1), FrameSplit::Status::invalid, "", 0},
        SplitCase{"HugeLength", le32(0xFFFFFFFF) + "abc", FrameSplit::Status::invalid, "", 0}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// --- Journal text and addresses --------------------------------------------

TEST(ProtocolDescribe, EscapesTextsAndKeepsIntegersPlain) {
    struct Row {
        Request request;
        std::string text;
    };
    // Quotes and backslashes get a backslash; control bytes and bytes from 0x7F up become \x with
    // two upper-case digits, so each request stays on one line of plain ASCII.
    const Row rows[] = {
        {{Entry::openFM, {"127.0.0.1:30000"s}}, R"(openFM "127.0.0.1:30000")"},
        {{Entry::closeFM, {}}, "closeFM"},
        {{Entry::clearDisplay, {1, 0, " "s}}, R"(clearDisplay 1 0 " ")"},
        {{Entry::paragonEnd, {-1, 0, 0}}, "paragonEnd -1 0 0"},
        {{Entry::korektaBloku, {1, "a\"b\\c"s}}, R"(korektaBloku 1 "a\"b\\c")"},
        {{Entry::korektaBloku, {1, "\0\n\x7F\xE8"s}}, R"(korektaBloku 1 "\x00\x0A\x7F\xE8")"},
    };
    for (const auto& row : rows) EXPECT_EQ(Standin::describe(row.request), row.text);
}

TEST(ProtocolHostPort, SplitsAtTheLastColon) {
    using Parts = std::optional<std::pair<std::string, std::string>>;
    // In "[::1]:30000" only the last colon separates the port, and the brackets are dropped from
    // the host. A missing colon, an empty host or an empty port gives no result.
    const std::pair<std::string, Parts> rows[] = {
        {"127.0.0.1:30000", Parts{{"127.0.0.1", "30000"}}},
        {"localhost:1", Parts{{"localhost", "1"}}},
        {"[::1]:30000", Parts{{"::1", "30000"}}},
        {"127.0.0.1", std::nullopt},
        {":30000", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, parts] : rows) EXPECT_EQ(Standin::splitHostPort(text), parts) << text;
}

TEST(ProtocolEntries, NamesRoundTrip) {
    // Covers entries 1 to 7, the range just inside the 0 and 8 that decodeRequest has to refuse.
    for (int v = 1; v <= 7; ++v) {
        const auto entry = static_cast<Entry>(v);
        EXPECT_EQ(Standin::entryFromName(Standin::entryName(entry)), entry);
    }
    EXPECT_FALSE(Standin::entryFromName("createResultObject"));
    EXPECT_FALSE(Standin::entryFromName(""));
}

}  // namespace
