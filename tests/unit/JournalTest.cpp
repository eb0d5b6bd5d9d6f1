// The support journal's lines: the stamp, one line per text, the commands'
// outcomes, the events of the executor, and when the file is held open.

#include <gtest/gtest.h>

#include <filesystem>

#include "errors/Errors.h"
#include "journal/Journal.h"
#include "support/JournalLines.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WrapperFixture.h"
#include "util/LocalDate.h"
#include "wrapper/ObserverFanOut.h"

using Zorv::Journal;
using Zorv::JournalCommand;
using Zorv::Testing::JournalLine;
using Zorv::Testing::journalLines;
using Zorv::Testing::TempDir;

namespace {

using Clock = std::chrono::system_clock;

// The members are a temporary folder, a settable clock and a journal writing as "window" into that
// folder. Tests write through the journal and then read the file back from disk, so they check the
// bytes that landed there, not what the journal keeps in memory.
class JournalTest : public ::testing::Test {
protected:
    // The journal gets env before the clock is set; that works because no line is written until
    // the constructor's body has run.
    JournalTest() : journal(dir.path(), "window", env) {
        // The last three digits matter: the first stamp must end in 412, and in UTC the whole
        // value is 2021-03-05 14:07:09.
        env.setNow(Clock::time_point(std::chrono::milliseconds(1'614'953'229'412)));
    }

    std::vector<JournalLine> lines() const { return journalLines(dir.read(Journal::kFileName)); }
    std::vector<std::string> texts() const { return Zorv::Testing::journalTexts(dir.read(Journal::kFileName)); }

    // The order of these members is needed: journal is built from dir and env, so both must be
    // declared before it, and both then outlive it.
    TempDir dir;
    Zorv::Testing::FakeEnv env;
    Journal journal;
};

}  // namespace

TEST_F(JournalTest, ALineIsTheLocalTimeToTheMillisecondTheProcessTheProgramAndTheText) {
    journal.note("Fix Error 05032021140709");
    // 412 + 595 = 1007, so the second line falls in the next second with 007 milliseconds. This
    // checks the carry and the leading zeros together.
    env.advance(std::chrono::milliseconds(595));
    journal.note("second");
    // Forty days on is the middle of April, so in a zone that moves its clocks in March the stamp
    // must use another offset than the first line did.
    env.advance(std::chrono::hours(24 * 40) + std::chrono::milliseconds(1));
    journal.note("later");

    const std::vector<JournalLine> got = lines();
    ASSERT_EQ(got.size(), 3u);
    const std::uint32_t pid = Zorv::Platform::currentProcessId();
    const std::string millis[] = {"412", "007", "008"};
    // The times are worked back from the clock's last value: the first note was 40 days and 595 +
    // 1 milliseconds earlier, the second 40 days and 1 millisecond, the third is now.
    const Clock::time_point at[] = {env.now() - std::chrono::hours(24 * 40) - std::chrono::milliseconds(596),
                                    env.now() - std::chrono::hours(24 * 40) - std::chrono::milliseconds(1), env.now()};
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The digits are put in the order day, month, year, hour, minute, second, such as
        // 05032021140709, and compared with localDateText for the same instant. The test therefore
        // holds in whatever time zone it runs.
        const std::string& s = got[i].stamp;
        // YYYY-MM-DD hh:mm:ss as the date text the window fills in has it.
        const std::string digits = s.substr(8, 2) + s.substr(5, 2) + s.substr(0, 4) + s.substr(11, 2) +
                                   s.substr(14, 2) + s.substr(17, 2);
        EXPECT_EQ(digits, Zorv::localDateText(at[i])) << s;
        // Date and time take 19 characters and a separator one more, so the milliseconds begin at
        // index 20.
        EXPECT_EQ(s.substr(20), millis[i]) << s;
        EXPECT_EQ(got[i].pid, pid);
        EXPECT_EQ(got[i].source, "window");
    }
    EXPECT_EQ(got[0].text, "Fix Error 05032021140709");
    EXPECT_EQ(got[2].text, "later");
}

// The rows set the rules: CR LF counts as one break and becomes " | ", as a lone CR or LF does,
// even at the end of the text. A control character other than tab becomes one question mark per
// character, not per byte, so the two bytes C2 9B give a single one. Some literals are split in
// two because a hex escape would otherwise swallow the letters or digits after it.
TEST_F(JournalTest, EachTextIsOneLine) {
    struct Row {
        std::string text;
        std::string line;
    } rows[] = {
        {"FMInterfaceDLL invalid response code: 253\r\nTranslates to code: 48 - z\xC3\xA1pis",
         "FMInterfaceDLL invalid response code: 253 | Translates to code: 48 - z\xC3\xA1pis"},
        {"a\nb\rc\r\n", "a | b | c | "},
        {"tab\tstays", "tab\tstays"},
        {"bell\x07 escape\x1B[31m del\x7F", "bell? escape?[31m del?"},
        {"C1 \xC2\x9B" "31m and \xC2\xA0 stays", "C1 ?31m and \xC2\xA0 stays"},
        // U+2028 and U+2029 break the line in some viewers; U+202A to U+202E
        // and U+2066 to U+2069 show what follows in another order.
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a?b?c"},
        {"ok \xE2\x80\xAE" "gpj.exe", "ok ?gpj.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "????"},
        {"\xE2\x81\xA6" "x\xE2\x81\xA7" "y\xE2\x81\xA8" "z\xE2\x81\xA9", "?x?y?z?"},
        // Their neighbours stay: U+2027, U+202F, U+2065, U+206A; and the
        // three bytes cut short at the end stay as they came.
        {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"end \xE2\x80", "end \xE2\x80"},
        {"2026-12-16 14:02:07.412 [1] window: Fix Error 1\nforged", "2026-12-16 14:02:07.412 [1] window: Fix Error 1 | forged"},
    };
    for (const Row& r : rows) journal.note(r.text);
    const std::vector<std::string> got = texts();
    // A text that broke into two lines would shift the later ones, so the count is checked before
    // the lines are compared by index.
    ASSERT_EQ(got.size(), std::size(rows));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], rows[i].line) << i;
}

// Cutting at exactly the limit would keep C4 without its 8D. The whole character is dropped
// instead, leaving one byte less than the limit, and " (cut)" is added on top of that. The second
// text is exactly at the limit and has to stay unmarked.
TEST_F(JournalTest, ALongTextIsCutBetweenCharacters) {
    // "č" is two bytes; the limit falls between them.
    const std::string text = std::string(Journal::kMaxTextBytes - 1, 'x') + "\xC4\x8D" + std::string(100, 'y');
    journal.note(text);
    journal.note(std::string(Journal::kMaxTextBytes, 'z'));
    const std::vector<std::string> got = texts();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::string(Journal::kMaxTextBytes - 1, 'x') + " (cut)");
    EXPECT_EQ(got[1], std::string(Journal::kMaxTextBytes, 'z'));
}

// Each command lives in a block of its own, so its destructor has run before the next one begins.
// "Date" ends without an outcome and gets "interrupted"; the command with a null journal is
// allowed and leaves no line.
TEST_F(JournalTest, CommandsTellTheirOutcome) {
    { JournalCommand c(&journal, "Connect 127.0.0.1:30000"); c.ok(); }
    { JournalCommand c(&journal, "Get Error"); c.ok("1;0;0;0"); }
    { JournalCommand c(&journal, "Fix Error x"); c.failed("text | more", "Nepodarilo sa opravi\xC5\xA5 doklad"); }
    { JournalCommand c(&journal, "fix-error x"); c.failed("text"); }
    { JournalCommand c(&journal, "Get Error"); c.outcome("not connected; box: PPEKK nie je pripojene"); }
    { JournalCommand c(&journal, "Date"); }
    { JournalCommand c(nullptr, "nowhere"); c.ok(); }
    // Six commands with a journal give twelve lines. A detail passed to ok follows a colon, a
    // second text passed to failed follows "; box: ", and outcome's text is taken as it is.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Connect 127.0.0.1:30000", "Connect 127.0.0.1:30000 -> ok",
                           "Get Error", "Get Error -> ok: 1;0;0;0",
                           "Fix Error x", "Fix Error x -> error: text | more; box: Nepodarilo sa opravi\xC5\xA5 doklad",
                           "fix-error x", "fix-error x -> error: text",
                           "Get Error", "Get Error -> not connected; box: PPEKK nie je pripojene",
                           "Date", "Date -> interrupted"}));
}

// Between commands nothing holds the file: one removed or renamed then is
// simply made anew by the next line.
TEST_F(JournalTest, TheFileIsHeldOnlyWhileACommandRuns) {
    {
        // The block ends the command, and with it the hold, before the file is removed below.
        JournalCommand c(&journal, "Connect 127.0.0.1:30000");
        c.ok();
    }
    std::filesystem::remove(Zorv::Testing::fsPath(dir.file(Journal::kFileName)));
    journal.note("between commands");
    // The two lines of the command went with the removed file; only the line written afterwards is
    // there.
    EXPECT_EQ(texts(), std::vector<std::string>{"between commands"});
    std::filesystem::remove(Zorv::Testing::fsPath(dir.file(Journal::kFileName)));
    // Holds are counted: two calls need two releases, so the first release below still leaves the
    // file held.
    journal.hold();
    journal.hold();
    journal.note("held");
    journal.release();
    journal.note("still held");
    journal.release();
    std::filesystem::remove(Zorv::Testing::fsPath(dir.file(Journal::kFileName)));
    // The count is back at zero here, so this line must open a new file instead of going on in the
    // removed one.
    journal.note("after");
    EXPECT_EQ(texts(), std::vector<std::string>{"after"});
}

TEST_F(JournalTest, AFolderThatCannotBeWrittenLosesTheLinesQuietly) {
    // The folder "missing" is never created. The command's start, an event and the outcome must
    // each pass without an exception, and writing must not create the folder either.
    Journal nowhere(dir.file("missing"), "korekta");
    JournalCommand c(&nowhere, "connect");
    nowhere.on(Zorv::Event::Attempt{"openFM(127.0.0.1:30000)", 0, 400'000});
    c.ok("Opened");
    EXPECT_FALSE(dir.exists("missing"));
}

namespace {

// WrapperFixture keeps its files in tmp, so the lines are read from there, and the test makes its
// own journal in that folder.
class JournalOfAWrapper : public Zorv::Testing::WrapperFixture {
protected:
    std::vector<std::string> texts() const { return Zorv::Testing::journalTexts(tmp.read(Journal::kFileName)); }
};

}  // namespace

// The executor's events, as korekta --trace tells them.
TEST_F(JournalOfAWrapper, HearsEveryEventOfTheExecutor) {
    // The scripted 253 makes the wrapper ask for B51 next. Its value is split at semicolons and
    // counted from 0, so item 1 of "1;48;0" is 48, the code in the expected line.
    fm.setVariable("B51", {"1;48;0"});
    fm.script("korektaBloku", {253});
    Journal journal(tmp.path(), "korekta");
    {
        // The journal is declared outside this block, so it outlives both the observer scope and
        // the command that use it.
        const Zorv::ObserverScope observed(*wrapper, &journal);
        JournalCommand c(&journal, "fix-error T");
        EXPECT_THROW(wrapper->korektaBloku("T"), Zorv::PPEKSpecificError);
        c.failed("the error");
    }
    // The events stand between the command's opening line and its outcome, in the order the
    // wrapper raised them: the failed call, the read of B51, then the code found there.
    EXPECT_EQ(texts(), (std::vector<std::string>{"fix-error T", "korektaBloku(1,T) -> 253",
                                                 "getVariableResultObj(1,B51,H) -> 0",
                                                 "PPEKK error code (B51 item 1): 48", "fix-error T -> error: the error"}));
}
