#include "app/WindowMain.h"

#include "app/Program.h"
#include "ui/qt/QtBackend.h"
#include "wrapper/Wrapper.h"

namespace Zorv::App {

int windowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook) {
    Ui::Qt::QtApplication app(argc, argv);
    if (mainWindowHook) app.setMainWindowHook(std::move(mainWindowHook));
    return runProgram(app, [] { return Wrapper::instance(); });
}

}  // namespace Zorv::App
