/*
 * Reads the window's arguments in one pass from left to right into a plain struct, then words a
 * refusal or the help from it. Parsing stores just a text's id and the offending argument, so the
 * wording can wait until the caller has settled the language.
 */
#include "app/WindowCommandLine.h"

#include <string_view>

namespace Zorv::App {

namespace {

constexpr std::string_view kLanguageOption = "--language";

}  // namespace

std::string WindowCommandLine::errorText(Language language) const {
    return error ? text(*error, language, errorArgument) : std::string();
}

WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& arguments) {
    WindowCommandLine line;
    auto refuse = [&line](Tr why, const std::string& argument) {
        // Later reasons are dropped: --foo --language xx stays refused for --foo.
        if (line.refused()) return;
        line.error = why;
        line.errorArgument = argument;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--system-colours") {
            line.systemColours = true;
        } else if (argument == "--help") {
            line.help = true;
        } else if (argument == kLanguageOption || argument.rfind(std::string(kLanguageOption) + "=", 0) == 0) {
            std::string value;
            // A longer argument is the = form: --language=sk gives sk, and --language= gives an
            // empty value, refused below as unknown.
            if (argument.size() > kLanguageOption.size()) {
                value = argument.substr(kLanguageOption.size() + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is consumed whatever it is: --language --help refuses --help
                // as a language and leaves help unset.
                value = arguments[++i];
            } else {
                refuse(Tr::languageWithoutValue, argument);
                continue;
            }
            if (const auto choice = parseLanguageChoice(value)) {
                line.language = *choice;
            } else {
                refuse(Tr::unknownLanguage, value);
            }
        } else {
            refuse(Tr::unknownArgument, argument);
        }
    }
    return line;
}

std::string windowUsageText(Language language) { return text(Tr::usage, language); }

}  // namespace Zorv::App
