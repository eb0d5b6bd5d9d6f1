#include "app/Program.h"

#include "app/Unit1.h"
#include "errors/Errors.h"
#include "ui/Text.h"

namespace Zorv::App {

int runProgram(Ui::Application& app, const std::function<Wrapper*()>& wrapper,
               const std::string& style) {
    try {
        app.initialize();
        // Without the style the program carries on in the default look.
        app.trySetStyle(style);
        TForm1 form1(app, wrapper());
        app.run(form1.form());
    } catch (const LibraryError& e) {
        // Its text names the library file and the folder searched, in UTF-8.
        app.showMessage(e.what());
    } catch (...) {
        app.showException(Ui::exceptionDialogText(std::current_exception()));
    }
    return 0;
}

}  // namespace Zorv::App
