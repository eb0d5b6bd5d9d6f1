#include "app/QtWindowMain.h"

#include "app/Program.h"
#include "platform/Platform.h"
#include "process/ProcessObjects.h"
#include "ui/qt/QtBackend.h"

namespace Zorv::App {

int qtWindowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook) {
    // Before any library is loaded by name.
    Platform::restrictLibrarySearch();
    ProcessObjects process("window");
    Ui::Qt::QtApplication app(argc, argv);
    if (mainWindowHook) app.setMainWindowHook(std::move(mainWindowHook));
    return runProgram(app, process);
}

}  // namespace Zorv::App
