#pragma once
// The languages the window speaks, and how the desk chooses one.

#include <optional>
#include <string_view>

namespace Zorv::App {

enum class Language { en, sk };

// What --language asks for: a language, or the user's display language.
enum class LanguageChoice { en, sk, automatic };

// "en", "sk" or "auto", exactly; nothing for anything else.
std::optional<LanguageChoice> parseLanguageChoice(std::string_view text);

// Slovak for a Slovak locale name ("sk", "sk-SK", "sk_SK.UTF-8",
// "SK_sk@euro"), English for any other, and for none.
Language languageOfLocale(std::string_view localeName);

// The language `choice` names; for automatic, that of `displayLanguage`.
Language chosenLanguage(LanguageChoice choice, std::string_view displayLanguage);
// The same with the system's display language
// (Platform::userInterfaceLanguage), asked only for automatic.
Language chosenLanguage(LanguageChoice choice);

// "en" or "sk".
const char* languageCode(Language language);

}  // namespace Zorv::App
