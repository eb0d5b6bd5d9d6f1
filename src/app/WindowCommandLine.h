#pragma once
// The window program's command line:
//   korekta-bloku [--language en|sk|auto] [--system-colours] [--help]
// Windows gives the arguments through the wide (W) calls, Qt after taking
// its own (-platform and the like).

#include <optional>
#include <string>
#include <vector>

#include "app/i18n/Language.h"
#include "app/i18n/WindowTexts.h"

namespace Zorv::App {

struct WindowCommandLine {
    // The window's language: --language L or --language=L.
    LanguageChoice language = LanguageChoice::en;
    // The system's colours always, whatever the style and whether the
    // system asks for high contrast.
    bool systemColours = false;
    bool help = false;
    // Why the arguments were refused (the first reason), and the argument
    // it names; none when they were taken. The rest is read all the same,
    // so that the refusal shows in the language asked for.
    std::optional<Tr> error;
    std::string errorArgument;

    bool refused() const { return error.has_value(); }
    // Why, in `language`.
    std::string errorText(Language language) const;
};

// The exit code of a refused command line.
inline constexpr int kWindowUsageError = 2;

// `arguments`: those after the program's own name, UTF-8.
WindowCommandLine parseWindowCommandLine(const std::vector<std::string>& arguments);

// What --help shows, in `language`; also shown, after the reason, for
// refused arguments.
std::string windowUsageText(Language language = Language::en);

}  // namespace Zorv::App
