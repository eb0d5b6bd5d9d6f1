#pragma once
// The Qt 6 Widgets backend of the widget layer. Every control's Qt object
// carries the control's name as its objectName, so tests and tools can find
// it. Styles are Qt style sheets carried as resources under :/styles (see
// QtStyles.h); icons are PNG resources under :/icons.

#include <memory>
#include <string>
#include <vector>

#include "ui/Widgets.h"

class QApplication;
class QWidget;

namespace Zorv::Ui::Qt {

class QtForm;

class QtApplication final : public Application {
public:
    // `argc` and `argv` must outlive the object, as QApplication requires.
    QtApplication(int& argc, char** argv);
    ~QtApplication() override;

    void initialize() override;
    bool trySetStyle(const std::string& name) override;
    std::unique_ptr<Form> createForm(const FormSpec& layout) override;
    // Shows the form centred when asked, then runs the event loop. The
    // tool hooks of installToolHooks apply to the main form.
    void run(Form& mainForm) override;
    void showMessage(const std::string& text) override;
    void showException(const std::string& text) override;
    void beginBusy() override;
    void endBusy() override;

    static QWidget* widgetOf(Form& form);

private:
    std::unique_ptr<QApplication> app_;
};

// Tool hooks for the screenshot script and the start-up benchmark, never
// used by the program in normal service. After `window` is first painted:
//   ZORV_UI_SCREENSHOT=<file>  grab the window into a PNG file, then quit;
//   ZORV_UI_FIRST_PAINT=1      print "first-paint-ns <steady clock ns>", quit.
void installToolHooks(QWidget* window);

}  // namespace Zorv::Ui::Qt
