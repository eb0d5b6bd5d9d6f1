#pragma once
// A form of the Win32 backend: a top-level window of our own class, its
// controls by name, and their places. The form makes the window and every
// control, hands its window's messages to the controls they concern, and
// keeps the controls where the layout puts them: at the DPI of the monitor
// it is on, again when it moves to another one (WM_DPICHANGED), and as it
// is resized.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/Widgets.h"
#include "ui/win32/Win32Control.h"

namespace Zorv::Ui::Win32 {

inline constexpr wchar_t kFormClass[] = L"ZorvForm";

class Win32Form;
class Win32Panel;
class Win32ToolTips;

// What a form needs of the application that made it.
class FormHost {
public:
    virtual Application& application() = 0;
    // The current look; null for the system's own.
    virtual const Look* look() const = 0;
    // The system's colour pairs alone, with no visual style.
    virtual bool systemColours() const = 0;
    // The module that carries the icons.
    virtual HINSTANCE resources() const = 0;
    // The busy cursor shows over the form.
    virtual bool busy() const = 0;
    virtual void formCreated(Win32Form& form) = 0;
    virtual void formGone(Win32Form& form) = 0;
    // The form's window is being destroyed.
    virtual void windowDestroyed(HWND window) = 0;
    // The system's settings changed, its colours among them when `colours`.
    virtual void systemChanged(bool colours) = 0;

protected:
    ~FormHost() = default;
};

class Win32Form final : public Form {
public:
    Win32Form(FormHost& host, const FormSpec& formSpec);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    std::string caption() const override;
    Memo& addMemo(const ControlSpec& controlSpec) override;
    Panel& addPanel(const ControlSpec& controlSpec) override;
    Button& addButton(Panel& parent, const ControlSpec& controlSpec) override;
    Edit& addLabeledEdit(Panel& parent, const ControlSpec& controlSpec) override;
    StatusBar& addStatusBar(const ControlSpec& controlSpec, const std::vector<StatusPanelSpec>& panels) override;

    HWND window() const { return window_; }
    int dpi() const { return context_.dpi; }
    // Its tooltip control; null until a control has a hint.
    HWND toolTip() const;
    // The window of the control `name` (a labelled edit's label is `name`
    // + "Label"), or of the form itself by its own name. Unknown names
    // throw std::out_of_range.
    HWND handle(const std::string& name) const;
    // Shows the window at the DPI of its monitor, centred when its FormSpec
    // asks, and puts the focus on the first control that takes it.
    void show();
    // Takes the host's current look.
    void lookChanged();

    // The window procedure of the form's class.
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Adds `controlSpec` to the layout; where it goes in today's client area.
    Bounds enter(const ControlSpec& controlSpec, bool onForm);
    Birth birth(HWND parent, const ControlSpec& controlSpec);
    // Keeps `control`, stacked among its siblings in Tab's order, which is
    // the order Tab follows; controls without a tab stop go last.
    template <typename T>
    T& keep(std::unique_ptr<T> control);
    Win32Panel& panelOf(Panel& panel) const;
    // Its controls in Tab's order.
    std::vector<Win32Control*> childrenOf(HWND parent) const;

    void setDpi(int dpi);
    HFONT makeFont() const;
    void loadIcons();
    void arrange();
    void setClientSize(Size size);
    void focusFirst();

    FormHost& host_;
    FormSpec spec_;
    Layout layout_;
    FormContext context_;
    HWND window_ = nullptr;
    std::unique_ptr<Win32ToolTips> toolTips_;
    HWND lastFocus_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    HBRUSH background_ = nullptr;  // under a look
    int nextId_ = 100;
    std::map<std::string, std::unique_ptr<Win32Control>> controls_;
};

}  // namespace Zorv::Ui::Win32
