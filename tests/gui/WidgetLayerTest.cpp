// The widget layer's own rules: text conversion, memo lines, style names,
// handler exceptions and the in-memory controls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "errors/Errors.h"
#include "platform/TextCodec.h"
#include "ui/Text.h"
#include "ui/memory/MemoryBackend.h"

namespace Zorv::Ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A text with n line breaks has n + 1 lines, so one that ends in a break still yields an empty
// last line.
struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, BreaksAtCrLfCrAndLf) {
    EXPECT_EQ(splitLines(GetParam().text), GetParam().lines);
}

// CR LF counts as one break, but LF before CR LF makes two: "a\n\r\nb" ends "a" at the LF, and the
// CR LF then ends an empty line, so three lines come out.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLinesTest,
    ::testing::Values(SplitCase{"", {""}}, SplitCase{"one", {"one"}},
                      SplitCase{"a\r\nb", {"a", "b"}}, SplitCase{"a\nb\rc", {"a", "b", "c"}},
                      SplitCase{"a\r\n", {"a", ""}}, SplitCase{"a\n\r\nb", {"a", "", "b"}},
                      SplitCase{"a\r\rb", {"a", "", "b"}}),
    [](const auto& info) { return "Text" + std::to_string(info.index); });

// Both members are byte strings: `wide` holds UTF-8, as it is compared with what cp1250ToUtf8
// returns.
struct CodePageCase {
    std::string cp1250;
    std::string wide;
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

// Each pair is checked in both directions, so a case must use only characters that code page 1250
// can hold.
TEST_P(CodePageTest, ConvertsBothWays) {
    EXPECT_EQ(Platform::cp1250ToUtf8(GetParam().cp1250), GetParam().wide);
    EXPECT_EQ(Zorv::ppekkText(GetParam().wide), GetParam().cp1250);
}

// A hex escape swallows every hex digit after it, so a byte followed by 0-9 or a-f would need its
// literal split. The letters outside ASCII take one byte on the left and two on the right:
// "vyčítať" is 7 bytes in 1250 and 10 in UTF-8.
INSTANTIATE_TEST_SUITE_P(Windows1250, CodePageTest,
                         ::testing::Values(CodePageCase{"", ""}, CodePageCase{"PPEKK", "PPEKK"},
                                           CodePageCase{"pripoji\x9D", "pripojiť"},
                                           CodePageCase{"vy\xE8\xEDta\x9D", "vyčítať"},
                                           CodePageCase{"\xA9 \xBE\xF2", "© ľň"}),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

struct StyleNameCase {
    const char* a;
    const char* b;
    bool same;
};

class StyleNameTest : public ::testing::TestWithParam<StyleNameCase> {};

TEST_P(StyleNameTest, ComparesRegardlessOfCase) {
    EXPECT_EQ(sameStyleName(GetParam().a, GetParam().b), GetParam().same);
}

// Only case is ignored: a trailing space or a missing inner one makes two names differ.
INSTANTIATE_TEST_SUITE_P(Names, StyleNameTest,
                         ::testing::Values(StyleNameCase{"Onyx Blue", "onyx blue", true},
                                           StyleNameCase{"Onyx Blue", "ONYX BLUE", true},
                                           StyleNameCase{"Onyx Blue", "Onyx Blue ", false},
                                           StyleNameCase{"Onyx Blue", "OnyxBlue", false},
                                           StyleNameCase{"", "", true}),
                         [](const auto& info) { return "Pair" + std::to_string(info.index); });

TEST(StyleNotFoundTextTest, NamesTheStyle) {
    EXPECT_EQ(styleNotFoundText("Onyx Blue"), "Style 'Onyx Blue' not found");
}

class MemoryControlsTest : public ::testing::Test {
protected:
    MemoryControlsTest() : form(app.createForm(FormSpec{})) {
        ControlSpec panelSpec;
        panelSpec.name = "panel";
        panel = &form->addPanel(panelSpec);
        ControlSpec buttonSpec;
        // Tests look the button up by this name through memory(), so the two must match.
        buttonSpec.name = "button";
        button = &form->addButton(*panel, buttonSpec);
    }
    // A cast to a reference throws std::bad_cast on a form of another type, so no null check is
    // needed.
    Memory::MemoryForm& memory() { return dynamic_cast<Memory::MemoryForm&>(*form); }

    // Must be declared before `form`: the constructor creates the form from it, and members are
    // destroyed in reverse order, so the application outlives the form.
    Memory::MemoryApplication app;
    std::unique_ptr<Form> form;
    Panel* panel;
    Button* button;
};

// A count of 1 after two clicks also shows that the first was dropped, not held back until the
// button was enabled.
TEST_F(MemoryControlsTest, DisabledButtonIgnoresClicks) {
    int clicks = 0;
    button->setOnClick([&] { ++clicks; });
    button->setEnabled(false);
    memory().button("button").click();
    button->setEnabled(true);
    memory().button("button").click();
    EXPECT_EQ(clicks, 1);
}

struct HandlerCase {
    const char* name;
    std::function<void()> handler;
    std::string dialog;
};

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HandlerExceptionTest : public MemoryControlsTest,
                             public ::testing::WithParamInterface<HandlerCase> {};

// The second click proves that the button still works after the first exception; each click adds
// its own dialog.
TEST_P(HandlerExceptionTest, EscapingExceptionIsShownAndTheProgramGoesOn) {
    button->setOnClick(GetParam().handler);
    memory().button("button").click();
    memory().button("button").click();
    EXPECT_THAT(app.exceptionDialogs, ElementsAre(GetParam().dialog, GetParam().dialog));
}

// The thrown int is no exception object, so only a catch-all can stop it. The names become parts
// of test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Handlers, HandlerExceptionTest,
                         ::testing::Values(HandlerCase{"ToolkitException", [] { throw Exception("Invalid input"); },
                                                       "Invalid input"},
                                           HandlerCase{"StdException", [] { throw std::logic_error("x"); }, ""},
                                           HandlerCase{"NotAnException", [] { throw 1; }, ""}), [](const auto& info) { return std::string(info.param.name); });

// Unwinding destroys `busy` before the catch body runs, which takes the depth from 1 back to 0;
// busyBegins still tells that it was once raised.
TEST_F(MemoryControlsTest, BusyCursorIsRestoredWhenAnExceptionPasses) {
    try {
        BusyCursor busy(app);
        EXPECT_EQ(app.busyDepth, 1);
        throw std::runtime_error("passing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(app.busyDepth, 0);
    EXPECT_EQ(app.busyBegins, 1);
}

// Three appends give 1 + 2 + 1 lines.
TEST_F(MemoryControlsTest, MemoAddsOneLinePerTextLine) {
    ControlSpec memoSpec;
    memoSpec.name = "log";
    Memo& memo = form->addMemo(memoSpec);
    memo.append("first");
    memo.append("a\r\nb");
    memo.append("");
    EXPECT_THAT(memo.lines(), ElementsAre("first", "a", "b", ""));
}

// The second lookup names a control that exists, but as a button, and fails just like an unknown
// name.
TEST_F(MemoryControlsTest, LookupOfUnknownOrOtherKindThrows) {
    EXPECT_THROW(memory().button("nothing"), std::out_of_range);
    EXPECT_THROW(memory().edit("button"), std::out_of_range);
}

// With one part, 0 is the only valid index; 1 and -1 are the nearest wrong ones on either side,
// tried on the setter and the getter.
TEST_F(MemoryControlsTest, StatusPanelOutOfRangeThrows) {
    ControlSpec barSpec;
    barSpec.name = "bar";
    StatusBar& bar = form->addStatusBar(barSpec, {{10, TextAlign::left, "x"}});
    EXPECT_EQ(bar.panelCount(), 1);
    EXPECT_THROW(bar.setPanelText(1, "y"), std::out_of_range);
    EXPECT_THROW(bar.panelText(-1), std::out_of_range);
}

}  // namespace
}  // namespace Zorv::Ui
