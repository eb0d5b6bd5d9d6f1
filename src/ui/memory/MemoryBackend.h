#pragma once
// The in-memory backend: no display, no toolkit. It keeps every control's
// state and records what the user would have seen (memo lines, message
// boxes, dialogs, the busy cursor), and lets a test click buttons, type
// into edits and work the keyboard as a dialog's keys work on every
// backend. Controls are found by name.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Layout.h"
#include "ui/Widgets.h"

namespace Zorv::Ui::Memory {

class MemoryApplication;
class MemoryForm;

class MemoryControl {
public:
    MemoryControl(ControlSpec layout, const MemoryControl* parent)
        : spec_(std::move(layout)), parent_(parent) {}
    virtual ~MemoryControl() = default;
    const ControlSpec& layout() const { return spec_; }
    // Null for a control placed directly on the form.
    const MemoryControl* parent() const { return parent_; }
    bool enabled() const { return enabled_; }
    // A disabled control that had the focus hands it on, as Tab would.
    void enable(bool on);

private:
    friend class MemoryForm;

protected:
    ControlSpec spec_;
    const MemoryControl* parent_;
    MemoryForm* form_ = nullptr;  // set when the form keeps it
    bool enabled_ = true;
};

// A control of the widget layer's kind `Face`.
template <typename Face>
class MemoryWidget : public Face, public MemoryControl {
public:
    using MemoryControl::MemoryControl;
    std::string name() const override { return spec_.name; }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool on) override { enable(on); }
};

class MemoryButton final : public MemoryWidget<Button> {
public:
    MemoryButton(MemoryApplication& app, ControlSpec layout, const MemoryControl* parent)
        : MemoryWidget(std::move(layout), parent), app_(app) {}
    void setOnClick(std::function<void()> handler) override { handler_ = std::move(handler); }
    std::string caption() const { return spec_.caption; }
    // A click by the user: nothing happens while the button is disabled.
    void click();

private:
    MemoryApplication& app_;
    std::function<void()> handler_;
};

class MemoryEdit final : public MemoryWidget<Edit> {
public:
    MemoryEdit(ControlSpec layout, const MemoryControl* parent)
        : MemoryWidget(std::move(layout), parent), text_(spec_.text) {}
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }
    // Typing by the user at the end of the text. A digits-only edit drops
    // every other character, as its keyboard filter would.
    void type(const std::string& keys);
    void clear() { text_.clear(); }

private:
    std::string text_;
};

class MemoryMemo final : public MemoryWidget<Memo> {
public:
    using MemoryWidget::MemoryWidget;
    void append(const std::string& text) override;
    std::vector<std::string> lines() const override { return lines_; }

private:
    std::vector<std::string> lines_;
};

class MemoryPanel final : public MemoryWidget<Panel> {
public:
    using MemoryWidget::MemoryWidget;
};

class MemoryStatusBar final : public MemoryWidget<StatusBar> {
public:
    MemoryStatusBar(ControlSpec layout, std::vector<StatusPanelSpec> panels)
        : MemoryWidget(std::move(layout), nullptr), panels_(std::move(panels)) {}
    int panelCount() const override { return static_cast<int>(panels_.size()); }
    std::string panelText(int index) const override;
    void setPanelText(int index, const std::string& text) override;
    const std::vector<StatusPanelSpec>& panels() const { return panels_; }

private:
    std::vector<StatusPanelSpec> panels_;
};

// Keys as a dialog takes them, on every backend.
enum class Key { tab, shiftTab, enter, space };

class MemoryForm final : public Form {
public:
    MemoryForm(MemoryApplication& app, FormSpec layout)
        : app_(app), spec_(std::move(layout)), arrangement_(spec_), client_{spec_.clientWidth, spec_.clientHeight} {}
    std::string caption() const override { return spec_.caption; }
    Memo& addMemo(const ControlSpec& layout) override;
    Panel& addPanel(const ControlSpec& layout) override;
    Button& addButton(Panel& parent, const ControlSpec& layout) override;
    Edit& addLabeledEdit(Panel& parent, const ControlSpec& layout) override;
    StatusBar& addStatusBar(const ControlSpec& layout,
                            const std::vector<StatusPanelSpec>& panels) override;

    const FormSpec& layout() const { return spec_; }
    // Lookups throw std::out_of_range for an unknown name or another kind.
    MemoryButton& button(const std::string& name);
    MemoryEdit& edit(const std::string& name);
    MemoryMemo& memo(const std::string& name);
    MemoryStatusBar& statusBar(const std::string& name);
    const MemoryControl& control(const std::string& name) const;
    // Names in the order the controls were added.
    std::vector<std::string> controlNames() const;
    // Where the controls would sit in a client area of `client` at `dpi`,
    // as every backend places them.
    std::vector<Placed> arrange(Size client, int dpi = kDesignDpi) const {
        return arrangement_.arrange(client, dpi);
    }

    // The client area, as drawn until resized; never below the smallest.
    Size clientSize() const { return client_; }
    void resize(Size client);
    // Where the control `name` sits in today's client area; a labelled
    // edit's label is `name` + "Label", its text kLabelGlyph a character.
    Bounds place(const std::string& name) const;
    static constexpr Size kLabelGlyph{6, 13};

    // The focus: on the first control in Tab's round when the form is
    // shown; "" for none.
    std::string focused() const { return focus_; }
    void focus(const std::string& name);
    // Tab and Shift+Tab move through the enabled controls that take the
    // focus, in their tab order (a panel's controls in its place), round
    // and round; Enter and Space click a focused button, and do nothing
    // elsewhere.
    void press(Key key);
    // Typed into the focused edit; lost elsewhere.
    void type(const std::string& keys);
    // The control after (or before) `from` in Tab's round; "" when none
    // takes the focus.
    std::string nextInTab(const std::string& from, bool backwards) const;

private:
    friend class MemoryApplication;
    template <typename T>
    T& add(std::unique_ptr<T> control, bool onForm);
    template <typename T>
    T& find(const std::string& name);
    // Every control that can take the focus, in Tab's order, enabled or
    // not.
    std::vector<const MemoryControl*> tabStops() const;

    MemoryApplication& app_;
    FormSpec spec_;
    Layout arrangement_;
    Size client_;
    std::string focus_;
    std::vector<std::unique_ptr<MemoryControl>> controls_;
};

class MemoryApplication final : public Application {
public:
    // `styles`: the names of the styles the executable would carry.
    explicit MemoryApplication(std::vector<std::string> styles = {})
        : styles_(std::move(styles)) {}

    void initialize() override { initialized = true; }
    bool trySetStyle(const std::string& name) override;
    void setSystemColours(bool always) override { systemColoursAlways = always; }
    std::unique_ptr<Form> createForm(const FormSpec& layout) override;
    // Records the form as shown, then plays `user` (if set) as the user
    // working the window until it is closed.
    void run(Form& mainForm) override;
    // Shows `form` as run() does, without playing the user.
    void show(Form& form);
    void showMessage(const std::string& text) override;
    void showException(const std::string& text) override { exceptionDialogs.push_back(text); }
    void beginBusy() override;
    void endBusy() override { --busyDepth; }

    bool initialized = false;
    std::string activeStyle;              // empty: the default look
    bool systemColoursAlways = false;
    std::vector<std::string> errorBoxes;  // dialogs with a Close button
    std::vector<std::string> messages;    // message boxes with OK, in order
    std::vector<std::string> exceptionDialogs;
    std::vector<const Form*> shownForms;
    int busyDepth = 0;
    int busyBegins = 0;
    // Busy depth at the moment each message box came up.
    std::vector<int> busyDepthAtMessage;
    std::function<void(MemoryForm&)> user;
    // Runs while a message box is up, before the user answers it.
    std::function<void(const std::string& text)> whileMessageUp;

private:
    std::vector<std::string> styles_;
};

}  // namespace Zorv::Ui::Memory
