// korekta-bloku.exe: the window program on Windows, a GUI program with no
// console; QtWindowMain.cpp is the same on Qt.

#include "app/Program.h"
#include "app/WindowCommandLine.h"
#include "parts/ProgramParts.h"
#include "platform/Processes.h"
#include "platform/SharedLibraries.h"
#include "ui/win32/Win32Application.h"

int main() {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    using namespace Zorv::App;
    const WindowCommandLine line = parseWindowCommandLine(Zorv::Platform::commandLineArguments(0, nullptr));
    Zorv::ProgramParts parts("window");
    Zorv::Ui::Win32::Win32Application app;
    const Language language = chosenLanguage(line.language);
    // No console to write to: the text comes in a box.
    if (line.help) {
        app.showMessage(windowUsageText(language));
        return 0;
    }
    if (line.refused()) {
        app.showMessage(line.errorText(language) + "\n\n" + windowUsageText(language));
        return kWindowUsageError;
    }
    return runProgram(app, parts, line.systemColours, language);
}
