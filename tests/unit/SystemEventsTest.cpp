// The events for the system's log: which outcome is which event, with what
// inserts, and the text each message gives them.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "journal/SystemEvents.h"

using Zorv::ErrorFacts;
using Zorv::ErrorKind;
using Zorv::SystemEvent;
using Zorv::SystemEvents;
using Level = Zorv::Platform::EventLevel;

namespace {

// The callback stores each event in the list through the fixture. The list is declared before the
// sender, so it is built first and destroyed last.
class SystemEventsTest : public ::testing::Test {
protected:
    std::vector<SystemEvent> heard;
    SystemEvents events{"korekta", [this](const SystemEvent& e) { heard.push_back(e); }};
};

// Carries both codes, the library's 253 and the PPEKK's 48, so that the message text can be
// checked for each.
const ErrorFacts kPpekError{ErrorKind::ppekSpecific, 253, 48,
                            "FMInterfaceDLL invalid response code: 253 on request: korektaBloku(1,T)\r\nTranslates to "
                            "code: 48 - x"};

}  // namespace

// A missing library and an unreachable PPEKK are reported whatever the command was. Other errors
// become an event only when a correction failed, and a command line not understood gives none even
// then.
TEST_F(SystemEventsTest, EachOutcomeIsItsEventOrNone) {
    struct Row {
        const char* what;
        ErrorKind kind;
        std::optional<std::int32_t> responseCode;
        bool correction;
        std::vector<std::uint32_t> ids;  // empty: no event
    } rows[] = {
        {"library missing", ErrorKind::library, {}, false, {1003}},
        {"library missing at a correction", ErrorKind::library, {}, true, {1003}},
        {"connection failed", ErrorKind::tcp, -10201, false, {1002}},
        {"not started", ErrorKind::bat, {}, true, {1002}},
        {"not answering, without recovery", ErrorKind::ppekkNotAnswering, -1, false, {1002}},
        {"timed out", ErrorKind::timeout, {}, true, {1002}},
        {"the PPEKK refused the correction", ErrorKind::ppekSpecific, 253, true, {1001}},
        {"another code at a correction", ErrorKind::invalidResponse, 7, true, {1001}},
        {"a refused configuration at a correction", ErrorKind::configValue, {}, true, {1001}},
        {"a refused file at a correction", ErrorKind::untrustedFile, {}, true, {1001}},
        {"the PPEKK's own error on a read", ErrorKind::ppekSpecific, 253, false, {}},
        {"an item that is not a number", ErrorKind::conversion, {}, false, {}},
        {"a refused configuration", ErrorKind::configValue, {}, false, {}},
        {"a command line not understood", ErrorKind::usage, {}, true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The fixture lives through the whole loop, so without this the events of earlier rows
        // would be counted again.
        heard.clear();
        events.commandFailed("fix-error", r.correction, "10.0.0.9:31000",
                             ErrorFacts{r.kind, r.responseCode, std::nullopt, "text"});
        // Whole lists are compared, so a second event for one outcome fails just as a missing one
        // does.
        std::vector<std::uint32_t> ids;
        for (const SystemEvent& e : heard) ids.push_back(e.id);
        EXPECT_EQ(ids, r.ids);
    }
}

TEST_F(SystemEventsTest, EachEventCarriesWhatItsMessageNames) {
    events.correctionDone("05032021140709", "10.0.0.9:31000");
    events.commandFailed("fix-error", true, "10.0.0.9:31000", kPpekError);
    // The empty address becomes "an address not known" in the text, while the command's name is
    // kept.
    events.commandFailed("status", false, "", {ErrorKind::tcp, -10201, {}, "KX9100 is unable"});
    events.commandFailed("status", false, "", {ErrorKind::library, {}, {}, "Interface library L is missing"});
    // Stops the test on a wrong count, since the loop below uses the same index for the four
    // expected entries.
    ASSERT_EQ(heard.size(), 4u);
    const struct {
        Level level;
        std::uint32_t id;
        std::string text;
    } expected[] = {
        {Level::information, 1000,
         "Korekta Bloku (korekta): the PPEKK at 10.0.0.9:31000 corrected the document with 05032021140709."},
        {Level::error, 1001,
         "Korekta Bloku (korekta): the correction failed at the PPEKK at 10.0.0.9:31000: PPEKSpecificError, response "
         "code 253, PPEKK code 48: " + kPpekError.text},
        {Level::warning, 1002,
         "Korekta Bloku (korekta): status could not reach the PPEKK at an address not known: KX9100 is unable"},
        {Level::error, 1003,
         "Korekta Bloku (korekta): the interface library could not be loaded: Interface library L is missing"},
    };
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].level, expected[i].level);
        EXPECT_EQ(heard[i].id, expected[i].id);
        // The name given to the constructor comes first among the inserts, and the text shows it
        // in brackets.
        EXPECT_EQ(heard[i].inserts.front(), "korekta");
        EXPECT_EQ(SystemEvents::text(heard[i]), expected[i].text);
    }
}

TEST(SystemEventsText, AnInsertIsNeverReadAsAPlaceholder) {
    // The second insert looks like placeholders itself. If the filled-in text were scanned again,
    // its %1 would turn into "window"; it has to come out unchanged, double percent signs
    // included.
    const SystemEvent e{Level::error, 1003, {"window", "%1 %2 %% 100%"}};
    EXPECT_EQ(SystemEvents::text(e), "Korekta Bloku (window): the interface library could not be loaded: %1 %2 %% 100%");
    // An id with no message gives an empty text, not an error.
    EXPECT_EQ(SystemEvents::text({Level::error, 999, {"window"}}), "");
}
