#include "app/Program.h"

#include "app/Unit1.h"
#include "errors/Errors.h"
#include "journal/ErrorFacts.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "process/ProcessObjects.h"
#include "ui/Text.h"
#include "wrapper/ObserverFanOut.h"
#include "wrapper/Wrapper.h"

namespace Zorv::App {

namespace {

// For the journal: the exception dialog's text, and the error's own text,
// which the dialog may not show.
std::string escapedText(const std::exception_ptr& error, const std::string& dialog) {
    std::string text = "exception dialog \"" + dialog + "\"";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text += " for: " + errorTextUtf8(e);
    } catch (...) {
    }
    return text;
}

}  // namespace

int runProgram(Ui::Application& app, const std::function<Wrapper*()>& wrapper,
               const std::string& style, Journal* journal, SystemEvents* events, bool systemColours,
               Language language) {
    try {
        app.initialize();
        app.setSystemColours(systemColours);
        // Without the style the program carries on in the default look.
        app.trySetStyle(style);
        Wrapper* w = wrapper();
        const ObserverScope observed(*w, journal);
        TForm1 form1(app, w, Env::system(), language);
        form1.journal = journal;
        form1.events = events;
        app.run(form1.form());
    } catch (const LibraryError& e) {
        // Its text names the library file and the folder searched, in UTF-8.
        if (journal) journal->note(std::string("start -> error: ") + e.what() + "; shown in a box");
        if (events) events->commandFailed("start", false, {}, describeError(e));
        app.showMessage(e.what());
    } catch (const UntrustedFileError& e) {
        // The file, who can change it and the fix, in UTF-8.
        if (journal) journal->note(std::string("start -> refused: ") + e.what() + "; shown in a box");
        app.showMessage(e.what());
    } catch (...) {
        const std::string text = Ui::exceptionDialogText(std::current_exception());
        if (journal) journal->note(escapedText(std::current_exception(), text));
        app.showException(text);
    }
    return 0;
}

int runProgram(Ui::Application& app, ProcessObjects& process, bool systemColours, Language language) {
    Journal* journal = process.journal();
    SystemEvents events("window");
    return runProgram(app, [&process] { return process.wrapper(); }, kStyleName, journal, &events, systemColours,
                      language);
}

}  // namespace Zorv::App
