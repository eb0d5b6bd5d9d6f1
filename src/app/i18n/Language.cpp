/*
 * Settles the window's language in two steps: the option's word becomes a LanguageChoice, and that
 * becomes a Language, by way of the display language's name when the choice is automatic.
 */
#include "app/i18n/Language.h"

#include "platform/Processes.h"

namespace Zorv::App {

std::optional<LanguageChoice> parseLanguageChoice(std::string_view text) {
    if (text == "en") return LanguageChoice::en;
    if (text == "sk") return LanguageChoice::sk;
    if (text == "auto") return LanguageChoice::automatic;
    return std::nullopt;
}

Language languageOfLocale(std::string_view localeName) {
    // The language is what stands before the region, the code set and
    // the modifier.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("-_.@"));
    // The size test comes first, so an empty name is never indexed; it also makes a three-letter
    // code such as slk English.
    const bool slovak = language.size() == 2 && (language[0] == 's' || language[0] == 'S') &&
                        (language[1] == 'k' || language[1] == 'K');
    return slovak ? Language::sk : Language::en;
}

Language chosenLanguage(LanguageChoice choice, std::string_view displayLanguage) {
    switch (choice) {
        case LanguageChoice::en: return Language::en;
        case LanguageChoice::sk: return Language::sk;
        case LanguageChoice::automatic: return languageOfLocale(displayLanguage);
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return Language::en;
}

Language chosenLanguage(LanguageChoice choice) {
    // The empty name goes unread, because en and sk return before it is used.
    if (choice != LanguageChoice::automatic) return chosenLanguage(choice, {});
    return chosenLanguage(choice, Platform::userInterfaceLanguage());
}

const char* languageCode(Language language) { return language == Language::sk ? "sk" : "en"; }

}  // namespace Zorv::App
