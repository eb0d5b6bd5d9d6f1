#include "app/Program.h"

#include "app/Unit1.h"
#include "errors/Errors.h"
#include "errors/ErrorFacts.h"
#include "journal/Journal.h"
#include "journal/SystemEvents.h"
#include "parts/ProgramParts.h"
#include "ui/Text.h"
#include "wrapper/ObserverFanOut.h"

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

// Shows what ended the start-up in the exception dialog.
void showException(Ui::Application& app, Journal* journal) {
    const std::string text = Ui::exceptionDialogText(std::current_exception());
    if (journal) journal->note(escapedText(std::current_exception(), text));
    app.showException(text);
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
    } catch (const std::exception& e) {
        // A missing library (its text names the file and the folder
        // searched) or a refused one (the file, who can change it and the
        // fix) is shown in a box; anything else in the exception dialog.
        const ErrorFacts facts = describeError(e);
        const bool refused = facts.kind == ErrorKind::untrustedFile;
        if (facts.kind != ErrorKind::library && !refused) {
            showException(app, journal);
            return 0;
        }
        if (journal) {
            journal->note(std::string(refused ? "start -> refused: " : "start -> error: ") + facts.text +
                          "; shown in a box");
        }
        if (events) events->commandFailed("start", false, {}, facts);
        app.showMessage(facts.text);
    } catch (...) {
        showException(app, journal);
    }
    return 0;
}

int runProgram(Ui::Application& app, ProgramParts& parts, bool systemColours, Language language) {
    Journal* journal = parts.journal();
    SystemEvents events("window");
    return runProgram(app, [&parts] { return parts.wrapper(); }, kStyleName, journal, &events, systemColours,
                      language);
}

}  // namespace Zorv::App
