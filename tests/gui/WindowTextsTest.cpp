// The window's own texts in each language: English as described, byte for
// byte; every one of them in Slovak, from the catalogue compiled in; what a
// catalogue lacks shows in English and is named; and how the desk's
// choice of language is read (--language, a locale name, the system's
// display language).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/i18n/Language.h"
#include "app/i18n/WindowTexts.h"
#include "platform/Processes.h"

namespace Zorv::Testing {
namespace {

using App::Language;
using App::LanguageChoice;
using App::Tr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Turns ids into their English texts in the same order, so that a failed IsEmpty or Contains
// prints readable words instead of enum values.
std::vector<std::string> englishOf(const std::vector<Tr>& ids) {
    std::vector<std::string> texts;
    for (Tr id : ids) texts.emplace_back(App::englishText(id));
    return texts;
}

TEST(WindowTextsTest, EnglishIsTheDescribedWindowsByteForByte) {
    struct Row {
        Tr id;
        const char* english;
    };
    // The last row holds the raw "%s": asked for without an argument, a text is expected to come
    // back with its placeholder untouched. Tr::version is not in the table and is checked below
    // with its argument filled in.
    const Row rows[] = {
        {Tr::connect, "Connect"},
        {Tr::disconnect, "Disconnect"},
        {Tr::getError, "Get Error"},
        {Tr::fixError, "Fix Error"},
        {Tr::date, "Date"},
        {Tr::ipAddress, "Ip address"},
        {Tr::port, "Port"},
        {Tr::errorCode, "Error code"},
        {Tr::statusConnected, "PPEKK Connected"},
        {Tr::statusDisconnected, "PPEKK Disconnected"},
        {Tr::disconnected, "Disconnected"},
        {Tr::opening, "Opening..."},
        {Tr::opened, "Opened"},
        {Tr::closing, "Closing..."},
        {Tr::closed, "Closed"},
        {Tr::logName, "Log"},
        {Tr::panelName, "Connection and commands"},
        {Tr::statusBarName, "Status"},
        {Tr::unknownArgument, "unknown argument: %s"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(App::text(row.id, Language::en), row.english);
        EXPECT_EQ(App::englishText(row.id), row.english);
    }
    EXPECT_EQ(App::text(Tr::version, Language::en, "1.0"), "Ver. 1.0");
    EXPECT_EQ(App::text(Tr::unknownArgument, Language::en, "-h"), "unknown argument: -h");
    // English is the source language, so it can have nothing untranslated, even though no
    // catalogue entry is given for it here.
    EXPECT_THAT(App::untranslated(Language::en), IsEmpty());
}

// Fails naming each window text that has no Slovak translation (sk.po
// lacks it, or holds it empty or fuzzy), and each catalogue entry that is
// no text of the window's.
TEST(WindowTextsTest, SlovakHasEveryTextOfTheWindowAndNothingElse) {
    EXPECT_THAT(englishOf(App::untranslated(Language::sk)), IsEmpty());
    EXPECT_THAT(App::unknownCatalogueEntries(Language::sk), IsEmpty());
    // Checks that the argument is put into the translated pattern, at its end here and in the
    // middle of the sentence on the next line.
    EXPECT_EQ(App::text(Tr::version, Language::sk, "1.0"), "Verzia 1.0");
    EXPECT_EQ(App::text(Tr::unknownLanguage, Language::sk, "xx"), "neznámy jazyk: xx (en, sk alebo auto)");
}

TEST(WindowTextsTest, WhatACatalogueLacksShowsInEnglishAndIsNamed) {
    // Entries are keyed by the English text, not by id. Two of these keys are texts of the window;
    // the third is there to be reported as unknown.
    const App::CatalogueEntry partial[] = {
        {"Connect", "Pripojiť"},
        {"Get Error", "Vyčítať chybu"},
        {"Reconnect", "Znova pripojiť"},  // no text of the window's
    };
    EXPECT_EQ(App::text(Tr::connect, partial), "Pripojiť");
    EXPECT_EQ(App::text(Tr::disconnect, partial), "Disconnect");
    const std::vector<Tr> missing = App::untranslated(partial);
    // Tr::count serves as the number of texts. Only the two entries whose keys the window knows
    // reduce the missing ones, so with 21 texts 19 would be missing; "Reconnect" must not be
    // counted.
    EXPECT_EQ(missing.size(), static_cast<std::size_t>(Tr::count) - 2);
    EXPECT_THAT(englishOf(missing), ::testing::Contains("Disconnect"));
    // Contains compares whole elements, so "Disconnect" in the list does not count as "Connect".
    EXPECT_THAT(englishOf(missing), ::testing::Not(::testing::Contains("Connect")));
    EXPECT_THAT(App::unknownCatalogueEntries(partial), ElementsAre("Reconnect"));
    // An empty catalogue is valid input: the lookup finds nothing and falls back to English. The
    // span is spelled out with its type to choose the overload that takes a catalogue.
    EXPECT_EQ(App::text(Tr::closed, std::span<const App::CatalogueEntry>()), "Closed");
}

TEST(LanguageTest, TheChoiceIsEnSkOrAutoExactly) {
    struct Row {
        const char* text;
        std::optional<LanguageChoice> choice;
    };
    // Matching is exact: another case, a region suffix, a trailing space and the empty string each
    // give nullopt rather than a nearest guess or a default.
    const Row rows[] = {
        {"en", LanguageChoice::en}, {"sk", LanguageChoice::sk}, {"auto", LanguageChoice::automatic},
        {"SK", std::nullopt},       {"xx", std::nullopt},       {"", std::nullopt},
        {"sk_SK", std::nullopt},    {"auto ", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(App::parseLanguageChoice(row.text), row.choice) << row.text;
}

TEST(LanguageTest, AutoIsSlovakForASlovakDisplayLanguageAndEnglishForAnyOther) {
    struct Row {
        const char* locale;
        Language language;
    };
    // Only the language part counts, whatever its case, and it ends at "-", "_", ".", "@" or the
    // end of the name. So "SK_sk" is Slovak, while "skr_IN" is not, although it starts with "sk",
    // and "s" is too short to match.
    const Row rows[] = {
        {"sk", Language::sk},          {"sk-SK", Language::sk},       {"sk_SK.UTF-8", Language::sk},
        {"sk_SK@euro", Language::sk},  {"SK_sk", Language::sk},       {"sk.UTF-8", Language::sk},
        {"en-US", Language::en},       {"en_US.UTF-8", Language::en}, {"cs_CZ.UTF-8", Language::en},
        {"C", Language::en},           {"C.UTF-8", Language::en},     {"POSIX", Language::en},
        {"", Language::en},            {"skr_IN", Language::en},      {"s", Language::en},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(App::languageOfLocale(row.locale), row.language) << row.locale;
        // Passing the locale as the second argument keeps this check independent of the machine
        // the test runs on.
        EXPECT_EQ(App::chosenLanguage(LanguageChoice::automatic, row.locale), row.language) << row.locale;
        // An explicit choice is taken whatever the system says.
        EXPECT_EQ(App::chosenLanguage(LanguageChoice::en, row.locale), Language::en) << row.locale;
        EXPECT_EQ(App::chosenLanguage(LanguageChoice::sk, row.locale), Language::sk) << row.locale;
    }
}

#ifndef _WIN32
// Sets the four variables for as long as it lives; an empty value unsets.
class MessageLocale {
public:
    // All four are set on each construction, because one left over from the surrounding
    // environment could outrank the variable a row is about.
    MessageLocale(const char* language, const char* all, const char* messages, const char* lang) {
        set("LANGUAGE", language);
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    // A variable that had no value before is removed again rather than left behind as an empty
    // one, so later tests see the environment as it was.
    ~MessageLocale() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A copy would put the saved values back a second time, possibly over another object's
    // settings.
    MessageLocale(const MessageLocale&) = delete;
    MessageLocale& operator=(const MessageLocale&) = delete;

private:
    void set(const char* name, const char* value) {
        // The old value has to be read before the change below, or the destructor would restore
        // the test's own value.
        saved_.emplace_back(name, Platform::environmentVariable(name));
        if (*value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LanguageTest, TheDisplayLanguageIsWhatGettextReadsForMessages) {
    struct Row {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* read;
        Language chosen;
    };
    // The columns run from strongest to weakest. In row three LC_ALL beats both variables after
    // it; in row four the first entry of LANGUAGE, "sk", beats LC_ALL. Only that first entry is
    // read: "en_GB:sk" gives English, and ":sk", whose first entry is empty, falls through to
    // LANG.
    const Row rows[] = {
        {"", "", "", "sk_SK.UTF-8", "sk_SK.UTF-8", Language::sk},
        {"", "", "en_US.UTF-8", "sk_SK.UTF-8", "en_US.UTF-8", Language::en},
        {"", "sk_SK.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "sk_SK.UTF-8", Language::sk},
        {"sk:en", "en_US.UTF-8", "", "", "sk", Language::sk},
        {"en_GB:sk", "sk_SK.UTF-8", "", "", "en_GB", Language::en},
        {":sk", "", "", "en_US.UTF-8", "en_US.UTF-8", Language::en},
        {"", "", "", "", "", Language::en},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + "|" + row.all + "|" + row.messages + "|" + row.lang);
        // Lives for one pass of the loop, so each row starts from the original environment.
        MessageLocale locale(row.language, row.all, row.messages, row.lang);
        EXPECT_EQ(Platform::userInterfaceLanguage(), row.read);
        // Without a locale argument the choice follows the system's own display language, here the
        // variables just set.
        EXPECT_EQ(App::chosenLanguage(LanguageChoice::automatic), row.chosen);
    }
}
#endif

}  // namespace
}  // namespace Zorv::Testing
