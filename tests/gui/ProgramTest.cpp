// Start-up of the window program on the in-memory backend: the style
// switch, the main window, and what happens to exceptions on the way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Program.h"
#include "app/WindowCommandLine.h"
#include "errors/Errors.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/WrapperFixture.h"
#include "ui/memory/MemoryBackend.h"

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ui::Memory::MemoryApplication;
using Ui::Memory::MemoryForm;

// Runs App::runProgram against a MemoryApplication and then reads what that application recorded:
// boxes, messages, dialogs, shown forms and the chosen style. A test names the styles the
// application carries, may set app.user to act on the form while the loop runs, and passes
// ourWrapper() as the source of the wrapper. The fixture's wrapper and temporary folder are shared
// by the steps of one test, so journal lines and library calls add up across several runs within
// it.
class ProgramTest : public WrapperFixture {
protected:
    // Reads the journal from tmp, so a test must open its Journal on tmp.path(). The qualified
    // call is needed because this member hides the free function of the same name.
    std::vector<std::string> journalTexts() const { return Testing::journalTexts(tmp.read(Journal::kFileName)); }

    // Hands out a plain pointer while the fixture keeps ownership, so the wrapper can still be
    // examined after runProgram returns. The lambda holds this and must not outlive the test.
    std::function<Wrapper*()> ourWrapper() {
        return [this] {
            ++wrapperRequests;
            return wrapper.get();
        };
    }
    int wrapperRequests = 0;
};

TEST_F(ProgramTest, SwitchesStyleBuildsTheWindowAndRunsTheLoop) {
    // The carried spelling differs from the default style name in case alone. The check on
    // activeStyle below expects the carried spelling, not the one asked for.
    MemoryApplication app({"Plain", "onyx BLUE"});
    std::vector<std::string> memoAtRun;
    app.user = [&](MemoryForm& form) {
        // Copied before the click, because connecting may write to the memo. This way the vector
        // holds just what the window showed when the loop began, the single line "Closed".
        memoAtRun = form.memo("memo").lines();
        form.button("btnOpen").click();
    };

    EXPECT_EQ(App::runProgram(app, ourWrapper()), 0);

    EXPECT_TRUE(app.initialized);
    EXPECT_EQ(app.activeStyle, "onyx BLUE");
    EXPECT_THAT(app.errorBoxes, IsEmpty());
    EXPECT_EQ(app.shownForms.size(), 1u);
    // One request for the whole run: the start asks once, and the click on btnOpen works with the
    // same wrapper.
    EXPECT_EQ(wrapperRequests, 1);
    EXPECT_THAT(memoAtRun, ElementsAre("Closed"));
    EXPECT_THAT(fm.argsOf("openFM"), ElementsAre("127.0.0.1:30000"));
    // The window does not close the wrapper; its own destruction does.
    EXPECT_TRUE(wrapper->isConnected());
    EXPECT_THAT(app.exceptionDialogs, IsEmpty());
}

// One missing-style case. The name becomes the end of the test's name, so it must be unique within
// the suite and made of characters that GoogleTest allows there.
struct StyleCase {
    const char* name;
    std::vector<std::string> carried;
    const char* wanted;
};

// WithParamInterface adds GetParam() to the existing fixture. TestWithParam would bring in a
// second testing::Test base beside the one ProgramTest already has.
class ProgramStyleTest : public ProgramTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(ProgramStyleTest, MissingStyleIsReportedOnceAndTheWindowStillOpens) {
    MemoryApplication app(GetParam().carried);

    EXPECT_EQ(App::runProgram(app, ourWrapper(), GetParam().wanted), 0);

    // ElementsAre with one element also fixes the count, so a second box for the same style would
    // fail here. The text repeats the name as it was asked for, double blanks and accents
    // included.
    EXPECT_THAT(app.errorBoxes, ElementsAre("Style '" + std::string(GetParam().wanted) + "' not found"));
    EXPECT_EQ(app.activeStyle, "");
    EXPECT_EQ(app.shownForms.size(), 1u);
    EXPECT_THAT(app.messages, IsEmpty());
}

// The cases mark the limits of the name match: nothing to find, an extra blank inside, one
// character more than a carried name, and an accented letter that must not count as its plain one.
// Ignoring case is the one freedom shown, in the first test.
INSTANTIATE_TEST_SUITE_P(Styles, ProgramStyleTest,
                         ::testing::Values(StyleCase{"NoneCarried", {}, "Onyx Blue"},
                                           StyleCase{"DoubleBlank", {"Onyx Blue"}, "Onyx  Blue"},
                                           StyleCase{"Longer", {"Onyx Blue"}, "Onyx Blue2"},
                                           StyleCase{"Accented", {"Onyx Blue"}, "Ónyx Blue"}), [](const auto& info) { return std::string(info.param.name); });

// The exception comes from the function that supplies the wrapper, so no form has been shown yet.
// It goes to messages and not to exceptionDialogs, and the exit code is still 0.
TEST_F(ProgramTest, MissingInterfaceLibraryIsReportedWithItsTextAndEndsCleanly) {
    MemoryApplication app({"Onyx Blue"});
    // The folder's letters show as they are, whatever their code page.
    const std::string text =
        "Interface library libFMInterfaceDLL.so could not be loaded from folder /opt/Ä½ubomÃ­r/ÐÑÐº "
        "(no such file). Place libFMInterfaceDLL.so next to the program.";

    // The body has no return statement, so without the explicit result type the lambda would
    // return void and could not stand for a source of Wrapper pointers.
    int code = App::runProgram(app, [&]() -> Wrapper* { throw LibraryError(text); });

    EXPECT_EQ(code, 0);
    EXPECT_THAT(app.messages, ElementsAre(text));
    EXPECT_THAT(app.exceptionDialogs, IsEmpty());
    EXPECT_THAT(app.shownForms, IsEmpty());
}

TEST_F(ProgramTest, JournalHearsTheWindowAndTheWrapperWhileTheWindowRuns) {
    MemoryApplication app({"Onyx Blue"});
    app.user = [&](MemoryForm& form) { form.button("btnOpen").click(); };
    Journal journal(tmp.path(), "window");

    EXPECT_EQ(App::runProgram(app, ourWrapper(), App::kStyleName, &journal), 0);
    // Both calls come after runProgram has returned and neither may add a line. The expected list
    // below therefore also shows that the journal stops hearing the wrapper when the run ends.
    wrapper->close();
    wrapper->korektaBloku("after the window");

    // The order is part of the check: the request, then the library call with its result 0, then
    // the outcome.
    EXPECT_THAT(journalTexts(), ElementsAre("Connect 127.0.0.1:30000", "openFM(127.0.0.1:30000) -> 0",
                                            "Connect 127.0.0.1:30000 -> ok"));
}

// Four runs write to one journal, so the order of the runs is the order of the expected lines. The
// first fails before a window is shown; the other three throw from inside the loop.
TEST_F(ProgramTest, WhatEndsTheStartInABoxOrTheDialogIsJournaled) {
    Journal journal(tmp.path(), "window");
    MemoryApplication missing({"Onyx Blue"});
    App::runProgram(missing, [&]() -> Wrapper* { throw LibraryError("FMINTERFACEDLL.DLL is missing"); },
                    App::kStyleName, &journal);
    EXPECT_THAT(missing.messages, ElementsAre("FMINTERFACEDLL.DLL is missing"));

    // The quotes hold what the dialog showed, and the text after "for:" comes from the exception
    // itself. A toolkit exception fills both, TcpError leaves the quotes empty but still gives its
    // text, and a thrown int has no text, so its line ends after the quotes.
    struct Row {
        std::function<void()> thrower;
        std::string line;
    } rows[] = {
        {[] { throw Ui::Exception("Canvas does not allow drawing"); },
         "exception dialog \"Canvas does not allow drawing\" for: Canvas does not allow drawing"},
        {[] { throw TcpError("openFM(x)"); },
         "exception dialog \"\" for: KX9100 is unable to communicate with ZORV PPEK | Error Details(TCP): "
         "FMInterfaceDLL invalid response code: -10201 on request: openFM(x)"},
        {[] { throw 42; }, "exception dialog \"\""},
    };
    for (const Row& r : rows) {
        // A fresh application for each row keeps one run's recorded state out of the next; the
        // journal is the part that carries on.
        MemoryApplication app({"Onyx Blue"});
        app.user = [&](MemoryForm&) { r.thrower(); };
        App::runProgram(app, ourWrapper(), App::kStyleName, &journal);
    }
    EXPECT_THAT(journalTexts(), ElementsAre("start -> error: FMINTERFACEDLL.DLL is missing; shown in a box",
                                            rows[0].line, rows[1].line, rows[2].line));
}

TEST_F(ProgramTest, TheSystemsColoursAreAskedForWhenWantedAndTheStyleIsChosenAllTheSame) {
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        MemoryApplication app({"Onyx Blue"});
        // The two null pointers fill the places before the flag, the first of them being the
        // journal's, so this run keeps no journal.
        EXPECT_EQ(App::runProgram(app, ourWrapper(), App::kStyleName, nullptr, nullptr, always), 0);
        EXPECT_EQ(app.systemColoursAlways, always);
        // Expected in both passes: asking for the system's colours does not skip the choice of the
        // style.
        EXPECT_EQ(app.activeStyle, "Onyx Blue");
        EXPECT_EQ(app.shownForms.size(), 1u);
    }
}

TEST_F(ProgramTest, TheWindowIsInTheLanguageAskedFor) {
    struct Row {
        App::Language language;
        std::string closed;
        std::string connect;
    };
    const Row rows[] = {{App::Language::en, "Closed", "Connect"}, {App::Language::sk, "Odpojené", "Pripojiť"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(App::languageCode(row.language));
        MemoryApplication app({"Onyx Blue"});
        std::vector<std::string> memoAtRun;
        std::string caption;
        // The texts are copied out while the loop runs, so the assertions after runProgram do not
        // need the form.
        app.user = [&](MemoryForm& form) {
            memoAtRun = form.memo("memo").lines();
            caption = form.button("btnOpen").caption();
        };
        EXPECT_EQ(App::runProgram(app, ourWrapper(), App::kStyleName, nullptr, nullptr, false, row.language), 0);
        EXPECT_THAT(memoAtRun, ElementsAre(row.closed));
        EXPECT_EQ(caption, row.connect);
    }
}

// Each case gives the arguments and the full result. Flags read before a refused argument keep
// their value: "--system-colours -h" is refused with systemColours still true.
TEST(WindowCommandLineTest, TakesItsOptionsInAnyOrderAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        bool systemColours;
        bool help;
        App::LanguageChoice language;
        std::string error;  // in English
    };
    using App::LanguageChoice;
    // Rules the table pins down: the last --language wins, as "sk" followed by "en" gives en;
    // values are matched by case, so "SK" is refused; an option is not matched by its beginning,
    // so "--languages" is unknown; and an empty argument is refused rather than skipped. A refused
    // language leaves the default, en.
    const Case cases[] = {
        {{}, false, false, LanguageChoice::en, ""},
        {{"--system-colours"}, true, false, LanguageChoice::en, ""},
        {{"--help"}, false, true, LanguageChoice::en, ""},
        {{"--help", "--system-colours"}, true, true, LanguageChoice::en, ""},
        {{"--language", "sk"}, false, false, LanguageChoice::sk, ""},
        {{"--language=auto", "--system-colours"}, true, false, LanguageChoice::automatic, ""},
        {{"--language", "sk", "--language", "en"}, false, false, LanguageChoice::en, ""},
        {{"--system-colors"}, false, false, LanguageChoice::en, "unknown argument: --system-colors"},
        {{"--system-colours", "-h"}, true, false, LanguageChoice::en, "unknown argument: -h"},
        {{""}, false, false, LanguageChoice::en, "unknown argument: "},
        {{"--help=yes"}, false, false, LanguageChoice::en, "unknown argument: --help=yes"},
        {{"--language", "xx"}, false, false, LanguageChoice::en, "unknown language: xx (en, sk or auto)"},
        {{"--language=SK"}, false, false, LanguageChoice::en, "unknown language: SK (en, sk or auto)"},
        {{"--language="}, false, false, LanguageChoice::en, "unknown language:  (en, sk or auto)"},
        {{"--language"}, false, false, LanguageChoice::en, "--language needs a value: en, sk or auto"},
        {{"--languages", "sk"}, false, false, LanguageChoice::en, "unknown argument: --languages"},
        // The first refusal is told, in the language asked for anywhere.
        {{"-x", "--language", "sk", "-y"}, false, false, LanguageChoice::sk, "unknown argument: -x"},
    };
    for (const Case& c : cases) {
        const App::WindowCommandLine line = App::parseWindowCommandLine(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(line.systemColours, c.systemColours);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.language, c.language);
        // The error text and refused() must agree. The empty argument's text, "unknown argument:
        // ", is itself not empty, so that case counts as refused too.
        EXPECT_EQ(line.refused(), !c.error.empty());
        EXPECT_EQ(line.errorText(App::Language::en), c.error);
    }
    // The language of the text is the caller's choice at the call, apart from the language found
    // among the arguments.
    EXPECT_EQ(App::parseWindowCommandLine({"-x", "--language", "sk"}).errorText(App::Language::sk),
              "neznámy argument: -x");
    const std::string usage = App::windowUsageText();
    EXPECT_THAT(usage, ::testing::StartsWith(
                           "Usage: korekta-bloku [--language en|sk|auto] [--system-colours] [--help]\n"));
    // The blanks on both sides matter: they match the option in its own row of the list, while
    // "[--help]" in the first line would not match. The option names stay the same in both
    // languages.
    for (const char* option : {"  --language L  ", "  --system-colours  ", "  --help  "}) {
        EXPECT_THAT(usage, ::testing::HasSubstr(option));
        EXPECT_THAT(App::windowUsageText(App::Language::sk), ::testing::HasSubstr(option));
    }
    EXPECT_THAT(App::windowUsageText(App::Language::sk),
                ::testing::StartsWith("Použitie: korekta-bloku [--language en|sk|auto] [--system-colours] [--help]\n"));
}

// Pairs something to throw with the text the exception dialog must then show. An empty text still
// means that the dialog came up.
struct EscapeCase {
    const char* name;
    std::function<void()> thrower;
    std::string dialog;
};

class ProgramEscapeTest : public ProgramTest, public ::testing::WithParamInterface<EscapeCase> {};

// The thrower runs inside the loop, with the window up. One dialog, no message and exit code 0 are
// expected whatever was thrown.
TEST_P(ProgramEscapeTest, EscapingExceptionGoesToTheDialogAndTheExitCodeIsZero) {
    MemoryApplication app({"Onyx Blue"});
    app.user = [&](MemoryForm&) { GetParam().thrower(); };

    EXPECT_EQ(App::runProgram(app, ourWrapper()), 0);

    EXPECT_THAT(app.exceptionDialogs, ElementsAre(GetParam().dialog));
    EXPECT_THAT(app.messages, IsEmpty());
}

// The last case throws an int, which a handler for std::exception would not catch, so the start
// has to deal with exceptions of unknown type as well.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, ProgramEscapeTest,
    ::testing::Values(EscapeCase{"ToolkitException", [] { throw Ui::Exception("Canvas does not allow drawing"); },
                                 "Canvas does not allow drawing"},
                      // Not the toolkit's own: shown with an empty message.
                      EscapeCase{"StdException", [] { throw std::runtime_error("detail"); }, ""},
                      EscapeCase{"ZorvError", [] { throw TcpError("openFM(x)"); }, ""},
                      EscapeCase{"NotAnException", [] { throw 42; }, ""}), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Zorv::Testing
