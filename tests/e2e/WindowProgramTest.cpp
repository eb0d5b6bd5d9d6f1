// The window program as a whole: started in a folder of its own, its
// window closed, and what it leaves behind. It runs as korekta-bloku-probe,
// korekta-bloku's test-only twin with the same start-up and exit, which
// closes its window after the first paint when asked.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/KorektaProcess.h"
#include "journal/Journal.h"
#include "support/DefaultConfigFile.h"
#include "support/JournalLines.h"

using E2E::AppFolder;
using StandinTest::TempFolder;

namespace {

// The program grabs its first painted window into this file and closes it.
std::vector<std::string> closeAfterFirstPaint(const TempFolder& tmp) {
    return {"QT_QPA_PLATFORM=offscreen", "ZORV_UI_SCREENSHOT=" + tmp.file("shot.png")};
}

}  // namespace

TEST(WindowProgram, FirstRunWithoutConfigLeavesTheDefaultFile) {
    TempFolder tmp;
    AppFolder app(tmp, "", "korekta-bloku-probe");
    E2E::Result r = app.run({}, closeAfterFirstPaint(tmp));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(tmp.file("shot.png")));
    EXPECT_EQ(app.config(), Zorv::Testing::kDefaultConfigFile);
    // Its start and its end, in the journal beside it.
    const std::string journal = app.read(Zorv::Journal::kFileName);
    EXPECT_EQ(Zorv::Testing::journalTexts(journal),
              (std::vector<std::string>{"start, version 1.0, folder " + app.path(), "exit"}));
    for (const auto& line : Zorv::Testing::journalLines(journal)) EXPECT_EQ(line.source, "window");
}

TEST(WindowProgram, JournalZeroInTheConfigurationKeepsTheWindowFromWritingOne) {
    TempFolder tmp;
    AppFolder app(tmp, "[LOG]\njournal=0\n", "korekta-bloku-probe");
    E2E::Result r = app.run({}, closeAfterFirstPaint(tmp));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(app.file(Zorv::Journal::kFileName)));
    EXPECT_NE(app.config().find("[LOG]\njournal=0\n"), std::string::npos) << app.config();
}

TEST(WindowProgram, AnEditedFileIsNormalisedAndKeepsForeignKeys) {
    TempFolder tmp;
    AppFolder app(tmp, "[USER]\r\nname=Kasa 1\r\n[TCP]\r\nhost=10.0.0.5:30000\r\n", "korekta-bloku-probe");
    E2E::Result r = app.run({}, closeAfterFirstPaint(tmp));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string file = app.config();
    EXPECT_NE(file.find("host=10.0.0.5:30000\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[USER]\nname=Kasa 1\npayer=1\n"), std::string::npos) << file;
    EXPECT_EQ(file.find('\r'), std::string::npos);
}

// The language of --help and of a refusal: as asked, or with auto as the
// environment names the language of messages (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG).
TEST(WindowProgram, HelpAndRefusalsSpeakTheLanguageAskedForOrTheDisplays) {
    struct Case {
        std::vector<std::string> args;
        std::string lang;  // LANG, the others unset
        std::string opening;
        int exitCode;
    };
    const Case cases[] = {
        {{"--language", "auto", "--help"}, "sk_SK.UTF-8", "Použitie: korekta-bloku [--language en|sk|auto]", 0},
        {{"--language", "auto", "--help"}, "en_US.UTF-8", "Usage: korekta-bloku [--language en|sk|auto]", 0},
        {{"--language", "sk", "--help"}, "en_US.UTF-8", "Použitie: ", 0},
        {{"--help"}, "sk_SK.UTF-8", "Usage: ", 0},
        {{"--language", "xx"}, "sk_SK.UTF-8", "korekta-bloku: unknown language: xx (en, sk or auto)\n\nUsage: ", 2},
        {{"--language=auto", "--bad"}, "sk_SK.UTF-8", "korekta-bloku: neznámy argument: --bad\n\nPoužitie: ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.args.back());
        TempFolder tmp;
        AppFolder app(tmp, "", "korekta-bloku-probe");
        const E2E::Result r = app.run(
            c.args, {"QT_QPA_PLATFORM=offscreen", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=" + c.lang});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out.rfind(c.opening, 0), 0u) << r.out;
        } else {
            // After what Qt may say of the environment.
            EXPECT_NE(r.err.find(c.opening), std::string::npos) << r.err;
        }
    }
}
