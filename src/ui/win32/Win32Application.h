#pragma once
// The native Win32 backend of the widget layer: the wide (W) functions of
// Windows and the common controls, UTF-16 inside, the widget layer's UTF-8
// outside. This is its application: the window classes, the message loop
// with the keys of a dialog, the message boxes, the busy cursor and the
// looks the executable carries. Its forms are in Win32Form.h; their
// controls share Win32Control.h, one kind a file (Win32Panel.h,
// Win32Button.h, Win32Label.h, Win32Edit.h and Win32Memo.h over
// Win32Field.h, Win32StatusBar.h), and the tool tips are Win32ToolTips.h.
//
// Layouts are drawn at 96 DPI. Every form scales them, and its font, to the
// DPI of the monitor it is on, and again when it moves to another one
// (WM_DPICHANGED); the program declares itself per-monitor aware in its
// manifest.
//
// Keyboard, as in a dialog: Tab and Shift+Tab move through the controls in
// their tab order (panels are entered in theirs), Tab leaves the memo and
// never types a tab, Enter on a focused button clicks it, and a
// digits-only edit takes the digits 0-9 only, typed or pasted.
//
// Styles are the ZORVSTYLE resources of the executable: style sheets read
// into looks (see ui/Look.h), the system's colours filling in what a sheet
// leaves out. While the system asks for high contrast (SPI_GETHIGHCONTRAST,
// asked again whenever the system's colours or settings change), or when
// the program asks for the system's colours always, every form drops the
// look and draws in the system's colour pairs alone, and takes the look
// back when neither holds any more.
//
// The focus always shows as the system's own focus rectangle, a dotted
// mark that inverts what lies under it (inside a button, on the edge of an
// edit or the memo), in every look. Screen readers: see Win32Accessible.h. Message boxes are MessageBoxW; the missing-style box is a
// task dialog with a Close button. Everything runs on the thread that made
// the application.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Look.h"
#include "ui/Widgets.h"
#include "ui/win32/Win32Form.h"

namespace Zorv::Ui::Win32 {

class Win32Application final : public Application, private FormHost {
public:
    // `resources`: the module that carries the styles and icons; null for
    // the program itself.
    explicit Win32Application(HINSTANCE resources = nullptr);
    ~Win32Application() override;
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    // Registers the window classes and loads the common controls.
    void initialize() override;
    // The look applies to every form, those that exist included.
    bool trySetStyle(const std::string& name) override;
    void setSystemColours(bool always) override;
    std::unique_ptr<Form> createForm(const FormSpec& layout) override;
    // Shows the form (centred when its layout asks) and runs the message
    // loop until that window is destroyed.
    void run(Form& mainForm) override;
    void showMessage(const std::string& text) override;
    void showException(const std::string& text) override;
    void beginBusy() override;
    void endBusy() override;

    // Shows `form` as run() does, without running the loop.
    void show(Form& form);
    // Handles every message waiting for this thread the way run() does,
    // dialog keys included, then returns.
    void processMessages();

    // The caption of message boxes: the program's file name without its
    // extension.
    std::wstring title() const;
    // The look the forms draw in now; null for the system's own.
    const Look* look() const override { return systemColours_ ? nullptr : look_.get(); }
    // Whether the system's colour pairs are in force now, with no visual
    // style either.
    bool systemColours() const override { return systemColours_; }
    // Where the application learns whether the system asks for high
    // contrast; by default SPI_GETHIGHCONTRAST. For tests: wine's answer
    // is always no.
    void setHighContrastQuery(std::function<bool()> query);
    HINSTANCE resources() const override { return resources_; }
    bool busy() const override { return busyDepth_ > 0; }

    // For tests and tools: the window of a form of this backend, the window
    // of its control `name` (a labelled edit's label is `name` + "Label"),
    // its tooltip control, and the DPI it is laid out for. Unknown names
    // throw std::out_of_range; another backend's form std::invalid_argument.
    static HWND windowOf(Form& form);
    static HWND handleOf(Form& form, const std::string& name);
    static HWND toolTipOf(Form& form);
    static int dpiOf(Form& form);

private:
    Application& application() override { return *this; }
    void formCreated(Win32Form& form) override;
    void formGone(Win32Form& form) override;
    void windowDestroyed(HWND window) override;
    void systemChanged(bool colours) override;
    // Takes the system's colours or the look, as the settings say now, to
    // every form.
    void applyLook();

    void dispatch(MSG& msg);
    HWND dialogOwner() const;

    HINSTANCE resources_;
    std::unique_ptr<Look> look_;  // the style chosen
    bool always_ = false;
    bool systemColours_ = false;  // in force now
    std::function<bool()> highContrast_;
    std::vector<Win32Form*> forms_;
    HWND mainWindow_ = nullptr;
    int busyDepth_ = 0;
    HCURSOR cursorBeforeBusy_ = nullptr;
    bool initialized_ = false;
};

}  // namespace Zorv::Ui::Win32
