#pragma once
// The window side of every control of a Win32 form: the child window it
// owns, its place, its position in Tab's round, and its messages. Those
// to its own window come through a subclass; the notifications and colour
// requests it sends its parent come back to it through the parent's
// window procedure (routeFromChild). A control is made by its form, which
// owns it, places it and keeps the FormContext it reads current.

#include <windows.h>

#include <string>

#include "ui/Layout.h"
#include "ui/Look.h"
#include "ui/Widgets.h"

namespace Zorv::Ui::Win32 {

// The text `window` shows.
std::wstring windowText(HWND window);

// WS_TABSTOP for a control in Tab's round (a tab order of 0 or more).
inline DWORD tabStop(int tabOrder) { return tabOrder >= 0 ? WS_TABSTOP : 0; }

// What the controls of one form share. The form owns it and keeps it
// current; its controls read it as they draw and place themselves.
struct FormContext {
    Application* app = nullptr;  // runs the buttons' handlers
    const Look* look = nullptr;  // null: the system's look
    // No look, and no visual style either: the system's colour pairs alone.
    bool systemColours = false;
    int dpi = kDesignDpi;
    HFONT font = nullptr;
};

// Where a control is made: its parent window, its id there (the order it
// was made in), and its place in the parent at the context's DPI.
struct Birth {
    HWND parent = nullptr;
    int id = 0;
    Bounds at;
};

// The window side of every control.
class Win32Control {
public:
    Win32Control(const FormContext& context, std::string name, int tabOrder, const Birth& birth,
                 const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle);
    virtual ~Win32Control();
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND window() const { return window_; }
    HWND parentWindow() const { return parent_; }
    const std::string& name() const { return name_; }
    // Its position in Tab's round among its siblings: its tab order (none
    // last), then `sub` (a label just before its edit), then the order made
    // (its id).
    struct TabKey {
        int tab;
        int sub;
        int made;
        auto operator<=>(const TabKey&) const = default;
    };
    TabKey tabKey() const { return tabKey_; }

    bool enabled() const;
    // A disabled control cannot keep the focus: it goes on to the next
    // control, as Tab would take it, rather than nowhere.
    void enable(bool on);

    // What a screen reader is told (see Win32Accessible.h): its name, by
    // default the text its window shows; its role (a ROLE_SYSTEM_ value);
    // and the parts inside it that no window of their own holds, by
    // index from 0, with their texts and places in its client area.
    virtual std::wstring accessibleName() const;
    virtual long accessibleRole() const = 0;
    virtual int accessiblePartCount() const { return 0; }
    virtual std::wstring accessiblePartName(int) const { return {}; }
    virtual RECT accessiblePartRect(int) const { return {}; }

    // Where the form's layout puts it, in its parent's client area.
    virtual void place(const Bounds& at) { moveTo(at); }
    // Takes the context's look, which has just changed.
    virtual void lookChanged() {}

    // The control whose window is `window`, a child window of one of our
    // forms; null for one that holds no control.
    static Win32Control* of(HWND window);
    // For the window procedure of a parent: hands a child's notification
    // or colour request to that child. False when the parent should handle
    // the message itself.
    static bool routeFromChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    // A message to the control's own window; the default passes it on.
    virtual LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification or colour request sent to the parent; false leaves it
    // to the parent.
    virtual bool fromParent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT passOn(UINT message, WPARAM wParam, LPARAM lParam);
    void setTabSub(int sub) { tabKey_.sub = sub; }
    // The name a screen reader gives it in place of its window's text;
    // nothing changes for an empty one.
    void setAccessibleName(const std::string& name);
    // Moves the window only when its place changes, for every move is a
    // round trip to the window system; true when it moved.
    bool moveTo(const Bounds& at);

    const FormContext& context_;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);

    HWND window_ = nullptr;
    HWND parent_ = nullptr;
    std::string name_;
    std::wstring accessibleName_;
    TabKey tabKey_;
    RECT placed_{};
    bool isPlaced_ = false;
};

// A control of the widget layer's kind `Face` on its window.
template <typename Face, typename Window = Win32Control>
class Win32Widget : public Window, public Face {
public:
    using Window::Window;
    std::string name() const override { return Window::name(); }
    bool isEnabled() const override { return Window::enabled(); }
    void setEnabled(bool on) override { Window::enable(on); }
};

}  // namespace Zorv::Ui::Win32
