#pragma once
// The Qt 6 Widgets backend of the widget layer. Every control's Qt object
// carries the control's name as its objectName, so tests and tools can find
// it. Styles are Qt style sheets carried as resources under :/styles (see
// QtStyles.h); icons are PNG resources under :/icons.

#include <functional>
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
    // Runs the main window hook, if any, on the form's window, shows it
    // centred when asked, then runs the event loop.
    void run(Form& mainForm) override;
    void showMessage(const std::string& text) override;
    void showException(const std::string& text) override;
    void beginBusy() override;
    void endBusy() override;

    static QWidget* widgetOf(Form& form);

    // Called by run() with the main form's window before it is first shown.
    // The program we ship sets none; its test-only twin watches the window.
    void setMainWindowHook(std::function<void(QWidget*)> hook);

private:
    std::unique_ptr<QApplication> app_;
    std::function<void(QWidget*)> mainWindowHook_;
};

}  // namespace Zorv::Ui::Qt
