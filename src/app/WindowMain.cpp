#include "app/WindowMain.h"

#include "app/Program.h"
#include "journal/Journal.h"
#include "ui/qt/QtBackend.h"
#include "wrapper/Wrapper.h"

namespace Zorv::App {

int windowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook) {
    // First, so that it outlives the configuration and the wrapper.
    Journal* journal = Journal::forProcess("window");
    Ui::Qt::QtApplication app(argc, argv);
    if (mainWindowHook) app.setMainWindowHook(std::move(mainWindowHook));
    return runProgram(app, [] { return Wrapper::instance(); }, kStyleName, journal);
}

}  // namespace Zorv::App
