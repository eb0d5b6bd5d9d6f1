#pragma once
// The widget layer: exactly the controls, dialogs and application services
// that the main window uses, with no toolkit type in sight, so the window's
// logic is written once and runs on any backend (Qt, native Win32, and
// in-memory for tests).
//
// Text here is "wide" text, held as UTF-8. The wrapper layer's narrow
// Windows-1250 text is reached through Text.h. A Form owns its controls;
// the references it hands out stay valid as long as the Form lives.

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zorv::Ui {

// Position and size in pixels, relative to the parent's client area.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Bounds&) const = default;
};

// How a control follows its parent's size. Bottom controls are placed
// first, then left ones, and a client control takes what is left.
enum class Dock { none, left, bottom, client };

enum class TextAlign { left, center, right };

// Everything a control can be created with; each kind reads what it uses.
struct ControlSpec {
    std::string name;
    Bounds bounds;
    int tabOrder = -1;         // position among its siblings; -1: no tab stop
    Dock dock = Dock::none;
    std::string caption;       // button caption, or the label above an edit
    std::string text;          // initial text
    std::string hint;          // tool tip; none when empty
    bool digitsOnly = false;   // edit: typing accepts the digits 0-9 only
    bool verticalScrollBar = false;
    // What a screen reader calls a control that shows no caption of its
    // own (a memo, a panel, a status bar). A button is named by its
    // caption and an edit by its label, whatever their order in the window.
    std::string accessibleName;
};

struct StatusPanelSpec {
    int width = 0;
    TextAlign alignment = TextAlign::left;
    std::string text;
};

struct FormSpec {
    std::string name;
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    int minOuterWidth = 0;   // smallest size including the window frame
    int minOuterHeight = 0;
    bool centred = false;    // in the middle of the screen when first shown
    std::string fontFamily;  // the nearest sans serif when not installed
    int fontPixelHeight = 0;
    std::string icon;        // name of an icon the executable carries
};

class Control {
public:
    virtual ~Control() = default;
    virtual std::string name() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class Button : public Control {
public:
    // The handler runs on the window thread; an exception escaping it goes
    // to the application's exception dialog (see Application).
    virtual void setOnClick(std::function<void()> handler) = 0;
};

class Edit : public Control {
public:
    virtual std::string text() const = 0;
    // Programmatic text is taken as it is, digits-only or not.
    virtual void setText(const std::string& text) = 0;
};

class Memo : public Control {
public:
    // Appends `text` as a new line; CR LF, CR or LF inside it start further
    // lines.
    virtual void append(const std::string& text) = 0;
    virtual std::vector<std::string> lines() const = 0;
};

class Panel : public Control {};

class StatusBar : public Control {
public:
    virtual int panelCount() const = 0;
    // Index out of range: std::out_of_range.
    virtual std::string panelText(int index) const = 0;
    virtual void setPanelText(int index, const std::string& text) = 0;
};

class Form {
public:
    virtual ~Form() = default;
    virtual std::string caption() const = 0;
    virtual Memo& addMemo(const ControlSpec& layout) = 0;
    virtual Panel& addPanel(const ControlSpec& layout) = 0;
    virtual Button& addButton(Panel& parent, const ControlSpec& layout) = 0;
    // An edit with its caption as a label above it.
    virtual Edit& addLabeledEdit(Panel& parent, const ControlSpec& layout) = 0;
    virtual StatusBar& addStatusBar(const ControlSpec& layout,
                                    const std::vector<StatusPanelSpec>& panels) = 0;
};

// The toolkit's own exception type. The exception dialog shows its message;
// any other exception reaching the dialog is shown with an empty message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The application object: start-up, look, message loop and the simple
// dialogs. All calls come from the window thread.
class Application {
public:
    virtual ~Application() = default;
    virtual void initialize() = 0;
    // Switches the look to the style carried by the executable whose name
    // equals `name` regardless of case. When there is none, the error box
    // styleNotFoundText(name) with a Close button is shown and the current
    // look stays; returns false then.
    virtual bool trySetStyle(const std::string& name) = 0;
    // Every form is drawn in the system's colours, with no style, while
    // the system asks for high contrast (followed while the program runs,
    // as far as the toolkit can tell), and always once `always` is set;
    // otherwise in the chosen style, which stays chosen throughout.
    virtual void setSystemColours(bool always) = 0;
    virtual std::unique_ptr<Form> createForm(const FormSpec& layout) = 0;
    // Shows `mainForm` and runs the message loop until it is closed.
    virtual void run(Form& mainForm) = 0;
    // Modal box with `text` and an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // The application's exception dialog.
    virtual void showException(const std::string& text) = 0;
    // Counted: the busy cursor shows while begins outnumber ends. Use
    // BusyCursor rather than calling these directly.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
};

// "Style '<name>' not found"
std::string styleNotFoundText(const std::string& name);
// Style names compare equal regardless of ASCII case.
bool sameStyleName(const std::string& a, const std::string& b);

// What the exception dialog shows for `error`: the message of a
// Ui::Exception, an empty text for anything else.
std::string exceptionDialogText(const std::exception_ptr& error);

// Runs a control's handler; an exception that escapes it is shown in the
// application's exception dialog and the program goes on.
void invokeHandler(Application& app, const std::function<void()>& handler) noexcept;

// Shows the busy cursor for as long as it lives, on every path out.
class BusyCursor {
public:
    explicit BusyCursor(Application& app) : app_(app) { app_.beginBusy(); }
    ~BusyCursor() { app_.endBusy(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Application& app_;
};

}  // namespace Zorv::Ui
