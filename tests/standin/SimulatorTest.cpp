/*
 * Drives the simulator in-process: requests are built by hand and passed to handle, and the
 * outcome's kind, reply code and payload are compared with the expected ones. A script text is
 * first parsed and then moved into the Simulator, where its outcomes are used up one by one ahead
 * of the rules. Tests without a script look at the rules alone, and several also read the variable
 * store afterwards, because a reply does not show what a request changed.
 */
#include "ppekk-sim/Simulator.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using Standin::Entry;
using Standin::Outcome;
using Standin::Request;
using Standin::Script;
using Standin::Simulator;

namespace {

TEST(SimDateTime, AcceptsOnlyRealDatesAndTimes) {
    // The digits are day, month, four-digit year, hour, minute and second. 29022000 is a real day
    // since 2000 divides by 400, while 29021900 is not, since 1900 divides by 100 only. Month 00,
    // day 00 and year 0000 are refused, as are hour 24 and minute or second 60. The text must be
    // exactly 14 digits, so a leading space does not stand in for a zero.
    const std::pair<const char*, bool> rows[] = {
        {"15032024101500", true},  {"01010001000000", true},  {"31122099235959", true},
        {"29022024120000", true},  {"29022000120000", true},  {"29021900120000", false},
        {"29022023120000", false}, {"31042024120000", false}, {"00012024120000", false},
        {"01002024120000", false}, {"01132024120000", false}, {"01010000120000", false},
        {"01012024240000", false}, {"01012024126000", false}, {"01012024120060", false},
        {"0101202412000", false},  {"010120241200000", false}, {"", false},
        {"1;0;0;0", false},        {"0101202412000a", false}, {" 1012024120000", false},
    };
    for (const auto& [text, valid] : rows) EXPECT_EQ(Standin::isValidDateTime(text), valid) << text;
}

TEST(SimItems, SplitAndJoinKeepEmptyItems) {
    // An empty text is one empty item, not an empty list, and a trailing separator adds an empty
    // item at the end. Joining can restore the exact text only because of this.
    const std::pair<std::string, std::vector<std::string>> rows[] = {
        {"", {""}}, {"a;b;", {"a", "b", ""}}, {";;", {"", "", ""}}, {"1;0;0;0", {"1", "0", "0", "0"}},
    };
    for (const auto& [text, items] : rows) {
        EXPECT_EQ(Standin::splitItems(text), items) << text;
        EXPECT_EQ(Standin::joinItems(items), text);
    }
}

struct ScriptStep {
    Entry entry;
    Outcome::Kind kind;
    // Compared only when the kind is answer; the drop and stall rows carry 0 to fill the field.
    std::int32_t code;
};

TEST(SimScript, AnswersInOrderPerEntryThenFallsBackToTheRules) {
    std::string error;
    // The text also covers what the parser must put up with: a comment, an empty line, a CR LF
    // line end, and blanks before, between and after the words.
    auto script = Script::parse("# faults\n\nkorektaBloku 253\r\nopenFM -1\nkorektaBloku drop\n"
                                "  getVariableResultObject   52  \nkorektaBloku 7\nkorektaBloku stall\n",
                                error);
    ASSERT_TRUE(script) << error;
    Simulator sim(Simulator::defaultVariables(), std::move(*script));
    const Request korekta{Entry::korektaBloku, {1, "1;0;0;0"s}};
    const Request open{Entry::openFM, {"h:1"s}};
    const Request read{Entry::getVariableResultObject, {1, "B51"s}};
    // Outcomes queue up per entry, not in one common order: the first openFM gets -1 although the
    // 253 of korektaBloku stands before it in the text. An entry whose queue has run out goes to
    // the rules while the others are still scripted, as the second openFM and the second read
    // show.
    const std::pair<Request, ScriptStep> steps[] = {
        {open, {Entry::openFM, Outcome::Kind::answer, -1}},
        {open, {Entry::openFM, Outcome::Kind::answer, 0}},
        {korekta, {Entry::korektaBloku, Outcome::Kind::answer, 253}},
        {read, {Entry::getVariableResultObject, Outcome::Kind::answer, 52}},
        {korekta, {Entry::korektaBloku, Outcome::Kind::drop, 0}},
        {read, {Entry::getVariableResultObject, Outcome::Kind::answer, 0}},
        {korekta, {Entry::korektaBloku, Outcome::Kind::answer, 7}},
        {korekta, {Entry::korektaBloku, Outcome::Kind::stall, 0}},
        // Queue empty: the rules correct the document.
        {korekta, {Entry::korektaBloku, Outcome::Kind::answer, 0}},
    };
    int n = 0;
    for (const auto& [request, want] : steps) {
        // One simulator serves every step, so the order of the rows matters. The last korektaBloku
        // can answer 0 only while the default record still awaits correction, which shows that the
        // scripted 253, drop, 7 and stall before it left the record alone.
        const Outcome got = sim.handle(request);
        EXPECT_EQ(got.kind, want.kind) << "step " << n;
        if (want.kind == Outcome::Kind::answer) {
            EXPECT_EQ(got.reply.code, want.code) << "step " << n;
        }
        ++n;
    }
}

TEST(SimScript, ScriptedSuccessOfAReadStillCarriesTheValue) {
    std::string error;
    auto script = Script::parse("getVariableResultObject 0\n", error);
    ASSERT_TRUE(script);
    Simulator sim(Simulator::defaultVariables(), std::move(*script));
    // A scripted 0 replaces only the code; the payload is still looked up in the variables.
    // Without it a caller would see a successful read with no value.
    const Outcome got = sim.handle(Request{Entry::getVariableResultObject, {1, "F11"s}});
    EXPECT_EQ(got.reply.code, 0);
    EXPECT_EQ(got.reply.payload, "0;0;0;0;0;1"s);
}

TEST(SimScript, BadLinesAreNamed) {
    const std::pair<const char*, const char*> rows[] = {
        {"korektaBloku\n", "line 1"},
        {"openFM 0\nfooBar 1\n", "line 2"},
        {"createResultObject 0\n", "line 1"},
        {"closeFM 0\n", "line 1"},
        {"korektaBloku 1 2\n", "line 1"},
        {"korektaBloku x\n", "line 1"},
        {"korektaBloku apply\n", "line 1"},
        {"korektaBloku 2147483648\n", "line 1"},
        {"\n\nparagonEnd 12abc\n", "line 3"},
    };
    for (const auto& [text, where] : rows) {
        std::string error;
        EXPECT_FALSE(Script::parse(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

// The request is carried out as the rules would, and only its reply is
// lost: a correction is made, and the one sent again finds nothing to
// correct.
TEST(SimScript, ApplyDropCarriesTheRequestOutThenDropsTheReply) {
    std::string error;
    auto script = Script::parse("korektaBloku apply-drop\n", error);
    ASSERT_TRUE(script) << error;
    Simulator sim(Simulator::defaultVariables(), std::move(*script));
    const Request korekta{Entry::korektaBloku, {1, "15032024101500"s}};
    EXPECT_EQ(sim.handle(korekta).kind, Outcome::Kind::drop);
    // The dropped reply tells nothing, so the store is the only proof that the correction was
    // made.
    EXPECT_EQ(sim.variables().at("B51"), "0;0;0;0");
    const Outcome again = sim.handle(korekta);
    EXPECT_EQ(again.kind, Outcome::Kind::answer);
    // The script held a single outcome, so the rules answer this one. The refusal writes to the
    // record as well: its second item goes from 0 to 46.
    EXPECT_EQ(again.reply.code, Standin::kPpekkSpecific);
    EXPECT_EQ(sim.variables().at("B51"), "0;46;0;0");
}

// The simulator corrects exactly the records the tool reads as a document
// awaiting correction (ppekk/ErrorRecord.h), and refuses the others with
// 46; its default record is one.
TEST(SimRules, CorrectsWhatTheToolReadsAsPending) {
    // In these rows a record is pending when its first item is 1, or when its second item is a
    // number other than 0 and 46. So "0;7;0;0" is pending despite the leading 0, and "null;12" and
    // "x;3" are pending by their second item alone.
    const std::pair<std::string, bool> rows[] = {
        {"1;0;0;0", true}, {"1;46;0;0", true}, {"0;7;0;0", true}, {"null;12", true}, {"x;3", true},
        {"1", true},       {"0;0;0;0", false}, {"0;46;0;0", false}, {"null;0", false}, {";46", false},
        {"0", false},      {"", false},        {"0;x", false},
    };
    for (const auto& [record, pending] : rows) {
        SCOPED_TRACE(record);
        // pending() may hold no answer at all; such a record counts as not pending here.
        EXPECT_EQ(Zorv::Ppekk::ErrorRecord::read(record).pending().value_or(false), pending);
        // Each row needs a fresh simulator, because korektaBloku rewrites B51 whether it corrects
        // or refuses.
        Simulator sim({{"B51", record}, {"F11", "0;0;0;0;0;1"}});
        const Outcome got = sim.handle(Request{Entry::korektaBloku, {1, "15032024101500"s}});
        EXPECT_EQ(got.reply.code, pending ? Zorv::Fm::kSuccess : Standin::kPpekkSpecific);
        // Without value_or an empty optional is not equal to false, so this also demands that the
        // record left behind can be read.
        EXPECT_EQ(Zorv::Ppekk::ErrorRecord::read(sim.variables().at("B51")).pending(), false);
        EXPECT_EQ(Zorv::Ppekk::ErrorRecord::read(sim.variables().at("B51")).code,
                  pending ? 0 : Standin::kNoDocumentToCorrect);
    }
    EXPECT_EQ(Zorv::Ppekk::ErrorRecord::read(Simulator::defaultVariables().at("B51")).pending(), true);
}

TEST(SimRules, CloseIsANoticeAndOtherCallsAnswerZero) {
    Simulator sim;
    // A notice gets no reply, so only the kind is checked.
    EXPECT_EQ(sim.handle(Request{Entry::closeFM, {}}).kind, Outcome::Kind::silent);
    EXPECT_EQ(sim.handle(Request{Entry::clearDisplay, {1, 0, " "s}}).reply.code, 0);
    EXPECT_EQ(sim.handle(Request{Entry::openFM, {"x:1"s}}).reply.code, 0);
    const Outcome unknown = sim.handle(Request{Entry::getVariableResultObject, {1, "Z99"s}});
    EXPECT_EQ(unknown.reply.code, Standin::kUnknownVariable);
    // The payload is absent, not an empty text, so an unknown name cannot be taken for a variable
    // whose value is empty.
    EXPECT_FALSE(unknown.reply.payload);
}

}  // namespace
