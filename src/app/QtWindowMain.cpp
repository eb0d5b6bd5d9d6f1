/*
 * Prepares the process and Qt, then either answers the command line with a text and an exit code
 * or hands over to runProgram().
 */
#include "app/QtWindowMain.h"

#include <cstdio>

#include "app/Program.h"
#include "app/WindowCommandLine.h"
#include "parts/ProgramParts.h"
#include "platform/Processes.h"
#include "platform/SharedLibraries.h"
#include "ui/qt/QtBackend.h"

namespace Zorv::App {

int qtWindowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook) {
    // Before any library is loaded by name.
    Platform::restrictLibrarySearch();
    // Declared before app, so it is destroyed after it.
    ProgramParts parts("window");
    Ui::Qt::QtApplication app(argc, argv);
    // What is left once Qt has taken its own.
    const WindowCommandLine line = parseWindowCommandLine(Platform::commandLineArguments(argc, argv));
    const Language language = chosenLanguage(line.language);
    // Help is looked at first, so it wins over a refused argument and exits with 0.
    if (line.help) {
        std::fputs(windowUsageText(language).c_str(), stdout);
        return 0;
    }
    if (line.refused()) {
        std::fprintf(stderr, "korekta-bloku: %s\n\n%s", line.errorText(language).c_str(),
                     windowUsageText(language).c_str());
        return kWindowUsageError;
    }
    // An empty hook, the default, leaves the application without one.
    if (mainWindowHook) app.setMainWindowHook(std::move(mainWindowHook));
    return runProgram(app, parts, line.systemColours, language);
}

}  // namespace Zorv::App
