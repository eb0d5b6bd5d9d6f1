#pragma once
// The Qt 6 Widgets backend of the widget layer. Every control's Qt object
// carries the control's name as its objectName, so tests and tools can find
// it. Styles are Qt style sheets carried as resources under :/styles (see
// QtStyles.h); icons are PNG resources under :/icons.
//
// The system's colours are the desktop's palette, with every field's and
// button's edge drawn in its text colour, and no style of ours. The
// desktop is taken to ask for high contrast when its palette is a
// high-contrast one (see isHighContrast in ui/Look.h); Qt tells no more.
// It is looked at again whenever the desktop's theme changes.
//
// Screen readers: the window is a window named by its caption, every
// control has an accessible name and the role of its kind (the panel a
// grouping, the status bar a status bar whose parts are static texts), and the focused button, edit or memo carries a
// dotted mark that inverts what lies under it, so it shows on any colours.

#include <QPalette>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Look.h"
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
    void setSystemColours(bool always) override;
    std::unique_ptr<Form> createForm(const FormSpec& layout) override;
    // Runs the main window hook, if any, on the form's window, shows it
    // centred when asked, then runs the event loop.
    void run(Form& mainForm) override;
    void showMessage(const std::string& text) override;
    void showException(const std::string& text) override;
    void beginBusy() override;
    void endBusy() override;

    static QWidget* widgetOf(Form& form);

    // Whether the system's colours are in force.
    bool systemColours() const { return systemColours_; }
    // Where the desktop's palette is read; by default the platform's. For
    // tests, which cannot change the desktop's.
    void setDesktopPalette(std::function<QPalette()> source);
    // Looks at the desktop's palette again, as a change of its theme does.
    void desktopChanged();

    // Called by run() with the main form's window before it is first shown.
    // The program we ship sets none; its test-only twin watches the window.
    void setMainWindowHook(std::function<void(QWidget*)> hook);

private:
    class ThemeWatch;
    QPalette desktopPalette() const;
    void applyLook();

    std::unique_ptr<QApplication> app_;
    std::function<void(QWidget*)> mainWindowHook_;
    std::optional<Look> look_;  // the style chosen
    bool always_ = false;
    bool systemColours_ = false;
    std::function<QPalette()> desktopSource_;
    std::unique_ptr<ThemeWatch> themeWatch_;
};

}  // namespace Zorv::Ui::Qt
