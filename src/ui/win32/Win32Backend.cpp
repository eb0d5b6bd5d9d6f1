/*
 * Builds forms out of native Windows controls, scales them to the monitor's DPI, paints them in
 * the chosen theme and runs the message loop that drives them. Win32Application holds the theme
 * and the list of forms; a Win32Form owns its window, a Child record for each control and the
 * control objects that callers get references to. Messages come in through formProc, panelProc and
 * childProc, and the form and its panels share controlMessage() for what their controls report.
 * Adding a control goes through createChild(), keep() and order(). A null theme stands for the
 * system's colours.
 */
#include "ui/win32/Win32Backend.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ui/Text.h"
#include "ui/win32/Win32Dpi.h"
#include "ui/win32/Win32Theme.h"
#include "ui/win32/WideText.h"

namespace Zorv::Ui::Win32 {

namespace {

constexpr wchar_t kFormClass[] = L"ZorvForm";
constexpr wchar_t kPanelClass[] = L"ZorvPanel";
constexpr wchar_t kStyleType[] = L"ZORVSTYLE";

// The same two style constants go to CreateWindowExW and to the outerSize() calls. They have to
// agree, or the frame would be computed for another kind of window than the one created.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// The frame of a standard window on the desktop the layout was drawn for
// (Windows 10 at 96 DPI). The smallest outer size is turned into a
// smallest client size with it, so the client area never shrinks below
// the drawn layout, whatever frame the system actually draws.
constexpr int kAssumedFrameWidth = 16;
constexpr int kAssumedFrameHeight = 39;
// Gap between an edit and the label above it.
constexpr int kLabelSpacing = 3;
// Child ids count up from here, clear of the low numbers such as IDOK (1) and IDCANCEL (2) that
// dialog key handling sends by itself.
constexpr int kFirstControlId = 100;
// Windows identifies a subclass by procedure and id together, so setting and removing it must use
// the same number.
constexpr UINT_PTR kSubclassId = 1;

HINSTANCE programModule() { return GetModuleHandleW(nullptr); }

// `id`: one of the IDC_ numbers.
HCURSOR systemCursor(LPCSTR id) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)); }

// The buffer has one place more than the length, for the terminating null. The reported length may
// exceed what is copied, so the string is cut to the count GetWindowTextW returns: for "abc" the
// buffer holds 4 and the result 3. An empty or failing window gives an empty string.
std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, got)));
    return text;
}

bool endsWithLineBreak(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\n' || text.back() == L'\r');
}

// The stock DC brush is recoloured for each call, so no brush is created and none has to be
// deleted.
void fill(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Being called at all proves that the family exists; returning 0 stops the enumeration at the
// first match.
int CALLBACK noteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// `found` stays false unless noteFont runs, which it does before EnumFontFamiliesExW returns, so a
// pointer to the local is enough. lstrcpynW cuts the name to the 31 characters and null that
// lfFaceName can hold.
bool fontInstalled(const std::string& family) {
    if (family.empty()) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, utf16(family).c_str(), LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// What a child window is, for the one subclass procedure they share.
enum class Kind { memo, panel, button, edit, label, statusBar };

}  // namespace

// ---- Controls

namespace {

// Adds the window handle and the name to one of the widget interfaces. The handle is borrowed: no
// control class destroys it, as Windows destroys child windows together with the form's window.
template <typename Base>
class Win32Control : public Base {
public:
    Win32Control(HWND window, std::string name) : window_(window), name_(std::move(name)) {}
    std::string name() const override { return name_; }
    bool isEnabled() const override { return IsWindowEnabled(window_) != FALSE; }
    void setEnabled(bool enabled) override {
        // Asked before EnableWindow, so that the answer describes the control as it was before the
        // change.
        const bool hadFocus = GetFocus() == window_;
        EnableWindow(window_, enabled ? TRUE : FALSE);
        // A disabled window cannot keep the focus: it goes on to the next
        // control, as Tab would take it, rather than nowhere.
        if (!enabled && hadFocus) {
            HWND root = GetAncestor(window_, GA_ROOT);
            HWND next = GetNextDlgTabItem(root, window_, FALSE);
            // With no other tab stop the search yields null or this same window; the focus then
            // goes to the form itself.
            SetFocus(next && next != window_ ? next : root);
        }
    }
    HWND window() const { return window_; }

protected:
    HWND window_;
    std::string name_;
};

// Holds the click handler. click() tests the enabled state itself, because controlMessage() calls
// it for whatever BN_CLICKED notification names this window. The application is kept by reference
// for invokeHandler().
class Win32Button final : public Win32Control<Button> {
public:
    Win32Button(Application& app, HWND window, std::string name)
        : Win32Control(window, std::move(name)), app_(app) {}
    void setOnClick(std::function<void()> handler) override { handler_ = std::move(handler); }
    void click() {
        if (IsWindowEnabled(window_)) invokeHandler(app_, handler_);
    }
private:
    Application& app_;
    std::function<void()> handler_;
};

class Win32Edit final : public Win32Control<Edit> {
public:
    using Win32Control::Win32Control;
    std::string text() const override { return utf8(windowText(window_)); }
    void setText(const std::string& text) override { SetWindowTextW(window_, utf16(text).c_str()); }
};

// Lines are kept as the memo of a dialog keeps them: each one ends with
// CR LF, so the caret waits on a fresh line after the last.
class Win32Memo final : public Win32Control<Memo> {
public:
    using Win32Control::Win32Control;
    // Adds the lines by replacing an empty selection at the end of the text, so the existing text
    // is not set again. For lines b and c after a memo holding `a` and its line break, the added
    // text is b, CR LF, c, CR LF.
    void append(const std::string& text) override {
        const std::wstring current = windowText(window_);
        // What the user typed last may have no line break; one goes in first, so that the new line
        // does not join it.
        std::wstring added = current.empty() || endsWithLineBreak(current) ? L"" : L"\r\n";
        for (const std::string& line : splitLines(text)) added += utf16(line) + L"\r\n";
        // The position is in UTF-16 units, as the wide edit control counts them; an offset into
        // the UTF-8 text would be wrong after the first non-ASCII character.
        const auto end = static_cast<WPARAM>(current.size());
        SendMessageW(window_, EM_SETSEL, end, static_cast<LPARAM>(end));
        // FALSE makes the insertion one that the user cannot undo.
        SendMessageW(window_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
        SendMessageW(window_, EM_SCROLLCARET, 0, 0);
    }
    std::vector<std::string> lines() const override {
        const std::wstring text = windowText(window_);
        if (text.empty()) return {};
        std::vector<std::string> lines = splitLines(utf8(text));
        // The caret's fresh line after the last line break is not a line of the memo, so the last
        // entry of the split is dropped then.
        if (endsWithLineBreak(text)) lines.pop_back();
        return lines;
    }
};

class Win32Panel final : public Win32Control<Panel> {
public:
    using Win32Control::Win32Control;
};

// panels_ is the master copy of the texts: panelText() answers from it and paintStatusBar() draws
// from it, while show() passes each text on to the control. The constructor sends all the texts,
// so the control's parts must be set up before it runs.
class Win32StatusBar final : public Win32Control<StatusBar> {
public:
    Win32StatusBar(HWND window, std::string name, std::vector<StatusPanelSpec> panels)
        : Win32Control(window, std::move(name)), panels_(std::move(panels)) {
        for (int i = 0; i < panelCount(); ++i) show(i);
    }
    int panelCount() const override { return static_cast<int>(panels_.size()); }
    std::string panelText(int index) const override { return at(index).text; }
    void setPanelText(int index, const std::string& text) override {
        at(index).text = text;
        show(index);
    }
    const std::vector<StatusPanelSpec>& panels() const { return panels_; }

private:
    // at() throws std::out_of_range for a bad index. A negative one becomes a huge unsigned number
    // in the cast and throws as well, before any text is changed or sent.
    StatusPanelSpec& at(int index) { return panels_.at(static_cast<std::size_t>(index)); }
    const StatusPanelSpec& at(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    // The control aligns a text that follows one tab in the middle, two
    // tabs to the right; tabs of the text itself would move it.
    void show(int index) {
        std::wstring text = utf16(at(index).text);
        std::replace(text.begin(), text.end(), L'\t', L' ');
        const TextAlign a = at(index).alignment;
        // A right-aligned text of "10", tab, "20" is sent as two tabs and "10 20". The stored text
        // keeps its own tab.
        text = (a == TextAlign::center ? L"\t" : a == TextAlign::right ? L"\t\t" : L"") + text;
        SendMessageW(window_, SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::vector<StatusPanelSpec> panels_;
};

}  // namespace

// ---- The form

class Win32Form final : public Form {
public:
    // The application needs the private formProc and panelProc to register the window classes.
    friend class Win32Application;

    Win32Form(Win32Application& app, const FormSpec& layout);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    std::string caption() const override { return utf8(windowText(window_)); }
    Memo& addMemo(const ControlSpec& layout) override;
    Panel& addPanel(const ControlSpec& layout) override;
    Button& addButton(Panel& parent, const ControlSpec& layout) override;
    Edit& addLabeledEdit(Panel& parent, const ControlSpec& layout) override;
    StatusBar& addStatusBar(const ControlSpec& layout,
                            const std::vector<StatusPanelSpec>& panels) override;

    HWND window() const { return window_; }
    int dpi() const { return dpi_; }
    HWND toolTip() const { return toolTip_; }
    HWND handle(const std::string& name) const;
    void show();
    // Takes the application's current look.
    void applyTheme();
    // Enter pressed on `target`: clicks it when it is one of our buttons.
    bool pressButton(HWND target, LPARAM keyData);

private:
    // A child window and its layout at 96 DPI.
    struct Child {
        Kind kind = Kind::label;
        HWND window = nullptr;
        HWND parent = nullptr;
        // Bounds stay at 96 DPI here and are scaled from scratch at each layout, so repeated DPI
        // changes add up no rounding.
        ControlSpec layout;
        std::vector<int> parts;     // a status bar's part widths
        // The DPI at which the part edges were last sent to the control; 0 means not yet, which
        // makes the first place() send them.
        int partsDpi = 0;
        // A status bar has none either until addStatusBar() has built its control object.
        Control* control = nullptr;  // null for a label
        Win32Form* form = nullptr;
        bool hovered = false;        // a button under the mouse
        RECT placed{};               // where arrange() last put it
        // While this is false `placed` is not compared, so a docked control created with an empty
        // rectangle gets its first move from place().
        bool isPlaced = false;
        SIZE labelSize{};            // a label's text, at labelDpi
        // The DPI at which labelSize was measured; placeLabel() measures again when it differs
        // from the form's.
        int labelDpi = 0;
    };
    // Siblings sort by tab, then sub (0 for a label, 1 for a control), then sequence, the number
    // of siblings present when the entry was made. The last one keeps equal tab orders in the
    // order they were added.
    struct TabEntry {
        HWND window;
        int tab;
        int sub;
        int sequence;
    };

    static LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK childProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data);

    LRESULT formMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT panelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The Child comes from the subclass data, so no search through children_ is needed.
    LRESULT childMessage(Child& child, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Notifications and colours that controls send their parent.
    bool controlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Created where it belongs (`at`, in its parent's client area), so
    // building the window moves nothing.
    HWND createChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
                     HWND parent, const std::string& name, const RECT& at);
    Child& keep(Kind kind, HWND window, HWND parent, const ControlSpec& layout, Control* control, const RECT& at);
    RECT placeOf(const ControlSpec& layout) const;
    RECT labelPlace(const ControlSpec& layout, SIZE text) const;
    SIZE textSize(const std::wstring& text) const;
    HWND hostOf(Panel& panel) const;
    void order(HWND parent, HWND window, int tab, int sub);
    void addHint(HWND control, HWND parent, const std::string& hint);
    Child* childOf(HWND window);
    Win32Button* buttonOf(HWND window);

    int scale(int value) const { return scaled(value, dpi_); }
    void setDpi(int dpi);
    HFONT makeFont() const;
    void loadIcons();
    void arrange();
    void place(Child& child, RECT at);
    void placeLabel(Child& label);
    void setClientSize(int width, int height);
    void focusFirst();
    void paintPanel(const Child& panel, HDC dc);
    void paintStatusBar(const Child& bar, HDC dc);
    void paintEditFrame(const Child& edit);
    void drawButton(const DRAWITEMSTRUCT& item);
    void colourToolTip();
    void deleteBrushes();

    // The destructor calls back into the application, so it has to outlive its forms.
    Win32Application& app_;
    FormSpec layout_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    // The control that had the focus when the window was last deactivated. It is a bare handle,
    // checked with IsWindow before use.
    HWND lastFocus_ = nullptr;
    int dpi_ = kDesignDpi;
    HFONT font_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    int nextId_ = kFirstControlId;
    // Held by pointer so that a Child keeps its address when the vector grows: childProc has that
    // raw address as its subclass data, and addStatusBar() keeps a reference across later steps.
    std::vector<std::unique_ptr<Child>> children_;
    // Owns the objects that the add functions return references to. They live until the form is
    // destroyed, even if its window goes earlier.
    std::vector<std::unique_ptr<Control>> controls_;
    // For each parent window, its children sorted as TabEntry says. order() keeps the stacking of
    // the windows in step with this list, and focusFirst() walks it.
    std::map<HWND, std::vector<TabEntry>> tabs_;
    // Holds the form's own name as well as those of its controls and labels.
    std::map<std::string, HWND> names_;
    // Brushes of the current look; null in the system's look.
    HBRUSH windowBrush_ = nullptr;
    // One brush for each panel window, present under a theme; labels take theirs from here.
    std::map<HWND, HBRUSH> backgrounds_;
    HBRUSH editBrush_ = nullptr;
    HBRUSH memoBrush_ = nullptr;
};

// The monitor is not known until the window exists, so the first size uses the system DPI, and the
// window's own DPI then replaces it before the font, the icons and the final client size are made.
// The font has to exist before any control is added, since createChild() hands it over. The form
// joins the application's list last, so a constructor that throws leaves no pointer behind there.
Win32Form::Win32Form(Win32Application& app, const FormSpec& layout) : app_(app), layout_(layout) {
    dpi_ = systemDpi();
    const SIZE outer = outerSize(scale(layout_.clientWidth), scale(layout_.clientHeight), kFormStyle, kFormExStyle, dpi_);
    CreateWindowExW(kFormExStyle, kFormClass, utf16(layout_.caption).c_str(), kFormStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, programModule(), this);
    // formProc sets window_ during CreateWindowExW. If creation fails after that, WM_NCDESTROY has
    // set it back to null, so this test covers both cases.
    if (!window_) throw Exception("Error creating window " + layout_.name);
    names_[layout_.name] = window_;
    dpi_ = dpiOf(window_);
    font_ = makeFont();
    loadIcons();
    setClientSize(scale(layout_.clientWidth), scale(layout_.clientHeight));
    applyTheme();
    app_.formCreated(this);
}

// Leaves the application's list first, so that no theme change or message routing reaches a
// half-destroyed form. The windows go before the font, icons and brushes they use, and before the
// Child records, because messages still arrive during DestroyWindow. window_ is already null when
// the user closed the window.
Win32Form::~Win32Form() {
    app_.formGone(this);
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    deleteBrushes();
}

// WM_NCCREATE carries the `this` given to CreateWindowExW, which is then kept in the window's user
// data. Windows sends WM_GETMINMAXINFO even earlier; with no form known yet, that goes to the
// default procedure.
LRESULT CALLBACK Win32Form::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->formMessage(window, message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

// The pointer stored is that of the owning form, passed on by createChild(), not one of the panel.
// panelMessage() finds the panel's record by its window.
LRESULT CALLBACK Win32Form::panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->panelMessage(window, message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32Form::childProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    auto* child = reinterpret_cast<Child*>(data);
    // The last message a window gets. The subclass comes off here, and the message still goes down
    // the chain so that the control can free its own data.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, childProc, kSubclassId);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return child->form->childMessage(*child, window, message, wParam, lParam);
}

// Notifications from controls are tried first; what neither controlMessage() nor a case below
// answers goes to DefWindowProcW.
LRESULT Win32Form::formMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (controlMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_SIZE:
            arrange();
            return 0;
        case WM_GETMINMAXINFO: {
            // With a smallest outer width of 316 the client area must keep 316 - 16 = 300, which
            // is 450 at 144 DPI; outerSize() then adds the real frame. Outer sizes smaller than
            // the assumed frame count as 0.
            const SIZE smallest = outerSize(scale(std::max(0, layout_.minOuterWidth - kAssumedFrameWidth)),
                                            scale(std::max(0, layout_.minOuterHeight - kAssumedFrameHeight)),
                                            kFormStyle, kFormExStyle, dpi_);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {smallest.cx, smallest.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            // Comes before the resize, so that the WM_SIZE that SetWindowPos causes already lays
            // out at the new scale.
            setDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // The rectangle Windows suggests keeps the window on the new monitor; choosing another
            // could send it back across the border and change the DPI again.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            arrange();
            return 0;
        }
        case WM_ACTIVATE:
            // As a dialog does: the focus leaves with the window and comes
            // back to the same control.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // A focus outside this form leaves the remembered control as it was.
                if (focus && IsChild(window, focus)) lastFocus_ = focus;
                return 0;
            }
            if (HIWORD(wParam)) return 0;  // minimised
            // The remembered control may have been destroyed or disabled in the meantime; the
            // first usable tab stop takes its place.
            if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
                SetFocus(lastFocus_);
            } else {
                focusFirst();
            }
            return 0;
        case WM_SETCURSOR:
            // Windows sends this message as the mouse moves, and the default answer would bring
            // the ordinary cursor back during a busy spell. Child windows pass it to their parent
            // first, so TRUE here also covers the controls.
            if (app_.busy()) {
                SetCursor(systemCursor(IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            // The brush exists just under a theme; otherwise the default procedure erases with the
            // class brush.
            if (windowBrush_) {
                RECT r;
                GetClientRect(window, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r, windowBrush_);
                return 1;
            }
            break;
        case WM_DESTROY:
            app_.windowDestroyed(window);
            return 0;
        case WM_NCDESTROY:
            // Keeps the destructor from destroying the window a second time and makes arrange() do
            // nothing. The tool tip is owned by this window and has gone with it.
            window_ = nullptr;
            toolTip_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Form::panelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (controlMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills it
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            // The panel is created visible before keep() records it, so it may not be found yet.
            // BeginPaint and EndPaint run all the same, as without them Windows would go on
            // sending WM_PAINT.
            if (Child* panel = childOf(window)) paintPanel(*panel, dc);
            EndPaint(window, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// True means the message is answered and `result` is to be returned; false leaves it to the
// caller's own handling. The form and the panels both call this, since a control notifies its
// direct parent.
bool Win32Form::controlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const Theme* theme = app_.theme();
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                // lParam names the sending control. A handle that is not one of our buttons gives
                // null, and the message goes on to the default handling.
                if (Win32Button* button = buttonOf(reinterpret_cast<HWND>(lParam))) {
                    button->click();
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlType != ODT_BUTTON || !theme) return false;
            drawButton(*item);
            result = TRUE;
            return true;
        }
        case WM_CTLCOLOREDIT:
        // A disabled edit asks with the static message rather than the edit one, so both cases
        // share the code and the kind of the child decides.
        case WM_CTLCOLORSTATIC: {
            if (!theme) return false;
            Child* child = childOf(reinterpret_cast<HWND>(lParam));
            if (!child) return false;
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (child->kind == Kind::edit || child->kind == Kind::memo) {
                const FieldLook& look = child->kind == Kind::memo ? theme->memo : theme->edit;
                SetTextColor(dc, look.text);
                SetBkColor(dc, look.base);
                // The form keeps ownership: Windows does not delete a brush returned here, so the
                // same one serves for each repaint.
                result = reinterpret_cast<LRESULT>(child->kind == Kind::memo ? memoBrush_ : editBrush_);
                return true;
            }
            // A label: on its parent's background.
            SetTextColor(dc, theme->label);
            SetBkMode(dc, TRANSPARENT);
            // A label in a panel takes that panel's brush; with none recorded for its parent it
            // takes the window's.
            auto brush = backgrounds_.find(child->parent);
            result = reinterpret_cast<LRESULT>(brush != backgrounds_.end() ? brush->second : windowBrush_);
            return true;
        }
        default:
            return false;
    }
}

// Cases that end in `break` pass the message on to the control itself; those that return have
// answered it or have already called DefSubclassProc.
LRESULT Win32Form::childMessage(Child& child, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Theme* theme = app_.theme();
    switch (message) {
        case WM_GETDLGCODE:
            if (child.kind == Kind::memo) {
                // Tab moves on; the memo takes every other key it wants.
                LRESULT code = DefSubclassProc(window, message, wParam, lParam);
                code &= ~static_cast<LRESULT>(DLGC_WANTTAB);
                const auto* msg = reinterpret_cast<const MSG*>(lParam);
                // lParam points to the key message in question, or is null for a general query.
                // For Tab the all-keys bit has to go as well, since a multiline edit sets it and
                // IsDialogMessageW would then leave Tab to the memo.
                if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
                    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
                }
                return code;
            }
            break;
        case WM_CHAR:
            if (child.kind == Kind::memo && wParam == L'\t') return 0;
            // Codes below the space pass, so Backspace (8) and Ctrl+V (22) still work. Of the
            // rest, '7' (55) is let in and 'x' (120) beeps and is dropped.
            if (child.kind == Kind::edit && child.layout.digitsOnly && wParam >= L' ' &&
                (wParam < L'0' || wParam > L'9')) {
                MessageBeep(MB_OK);
                return 0;
            }
            break;
        case WM_PASTE:
            // Clipboard text of "12-34a" arrives as "1234" in place of the selection. The
            // control's own paste is not called. TRUE in EM_REPLACESEL lets the user undo it.
            if (child.kind == Kind::edit && child.layout.digitsOnly) {
                // Only the digits of what is pasted.
                std::wstring digits;
                if (OpenClipboard(window)) {
                    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                        // GlobalLock is paired with GlobalUnlock, but the memory stays the
                        // clipboard's and is not freed.
                        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                            for (const wchar_t* c = text; *c; ++c) {
                                if (*c >= L'0' && *c <= L'9') digits += *c;
                            }
                            GlobalUnlock(data);
                        }
                    }
                    CloseClipboard();
                }
                SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
                return 0;
            }
            break;
        case WM_NCPAINT:
            if (theme && (child.kind == Kind::edit || child.kind == Kind::memo)) {
                // The system draws first, scroll bar included, and our border goes over its edge;
                // the other way round it would paint over ours.
                const LRESULT r = DefSubclassProc(window, message, wParam, lParam);
                paintEditFrame(child);
                return r;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (theme && (child.kind == Kind::edit || child.kind == Kind::memo)) {
                const LRESULT r = DefSubclassProc(window, message, wParam, lParam);
                // The border colour depends on the focus, and RDW_FRAME is what makes Windows send
                // WM_NCPAINT again. The control has handled the message by then.
                RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
                return r;
            }
            break;
        case WM_MOUSEMOVE:
            // A request for WM_MOUSELEAVE holds for one leave. The flag makes it once per entry,
            // and clearing it on leaving lets the next entry ask again. It is kept up without a
            // theme too, so it is right when one is chosen later.
            if (child.kind == Kind::button && !child.hovered) {
                child.hovered = true;
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                if (theme) InvalidateRect(window, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            if (child.kind == Kind::button) {
                child.hovered = false;
                if (theme) InvalidateRect(window, nullptr, FALSE);
            }
            break;
        case WM_ERASEBKGND:
            // paintStatusBar() fills the whole client area, so erasing first would just flicker.
            if (theme && child.kind == Kind::statusBar) return 1;
            break;
        case WM_PAINT:
            if (theme && child.kind == Kind::statusBar) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                paintStatusBar(child, dc);
                EndPaint(window, &ps);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Creates a visible child, gives it the form's font and enters it in names_; a name used twice
// then stands for the later window. The id travels in the menu argument, as Windows expects for a
// child window, and `this` reaches panelProc for panels.
HWND Win32Form::createChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
                            HWND parent, const std::string& name, const RECT& at) {
    HWND child = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                 at.right - at.left, at.bottom - at.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)), programModule(), this);
    if (!child) throw Exception("Error creating window " + name);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    names_[name] = child;
    return child;
}

// Records a child and routes its messages through childProc. Panels are left out, because their
// class already has a procedure of ours. `at` is where the window was created; an empty rectangle
// marks it as not yet placed.
Win32Form::Child& Win32Form::keep(Kind kind, HWND window, HWND parent, const ControlSpec& layout, Control* control,
                                  const RECT& at) {
    auto child = std::make_unique<Child>();
    child->kind = kind;
    child->window = window;
    child->parent = parent;
    child->layout = layout;
    child->control = control;
    child->form = this;
    child->placed = at;
    child->isPlaced = !IsRectEmpty(&at);
    Child& kept = *child;
    children_.push_back(std::move(child));
    if (kind != Kind::panel) SetWindowSubclass(window, childProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&kept));
    return kept;
}

// A control's place at the current DPI; a docked one's is settled by
// arrange() once the window knows its neighbours.
RECT Win32Form::placeOf(const ControlSpec& layout) const {
    // The empty rectangle is what keep() reads as not yet placed.
    if (layout.dock != Dock::none) return {};
    const int x = scale(layout.bounds.left);
    const int y = scale(layout.bounds.top);
    return {x, y, x + scale(layout.bounds.width), y + scale(layout.bounds.height)};
}

// A label sits above its edit, as wide and high as its text.
RECT Win32Form::labelPlace(const ControlSpec& layout, SIZE text) const {
    const int x = scale(layout.bounds.left);
    // For an edit at top 40, a text 15 high and a gap of 3, the label runs from 22 to 37 at 96
    // DPI. The text size is already in device pixels, so it is not scaled again.
    const int y = scale(layout.bounds.top) - text.cy - scale(kLabelSpacing);
    return {x, y, x + text.cx, y + text.cy};
}

// `text` in the window's font: its width, and the font's line height.
SIZE Win32Form::textSize(const std::wstring& text) const {
    // The height comes from the font and not from the string, so an empty caption has width 0 but
    // still one line's height. The old font is selected back before the DC is released.
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return {extent.cx, metrics.tmHeight};
}

// Rejects a panel object of another implementation, whose window could not be had from the Panel
// interface.
HWND Win32Form::hostOf(Panel& panel) const {
    auto* p = dynamic_cast<Win32Panel*>(&panel);
    if (!p) throw std::invalid_argument("panel does not belong to the Win32 backend");
    return p->window();
}

// Siblings are stacked in tab order (a labelled edit's label just before
// its edit), which is the order Tab follows; controls without a tab stop
// go last.
void Win32Form::order(HWND parent, HWND window, int tab, int sub) {
    auto& list = tabs_[parent];
    // A negative tab order means no tab stop and sorts as INT_MAX, behind the rest.
    const TabEntry entry{window, tab < 0 ? INT_MAX : tab, sub, static_cast<int>(list.size())};
    auto key = [](const TabEntry& e) { return std::tuple(e.tab, e.sub, e.sequence); };
    // With tab orders 0 and 2 present, a control with 1 lands between them, and its window is
    // stacked right below that of 0. upper_bound puts equal keys behind those already there.
    auto at = std::upper_bound(list.begin(), list.end(), entry,
                               [&](const TabEntry& a, const TabEntry& b) { return key(a) < key(b); });
    const bool last = at == list.end();
    // Read before insert(), which may move the entries. HWND_TOP puts a new first control above
    // its siblings.
    HWND after = at == list.begin() ? HWND_TOP : std::prev(at)->window;
    list.insert(at, entry);
    // A new child already stands below its elder siblings.
    if (!last) SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void Win32Form::addHint(HWND control, HWND parent, const std::string& hint) {
    if (hint.empty()) return;
    // One tool tip window serves the whole form and is created with the first hint that is not
    // empty. The form's window owns it.
    if (!toolTip_) {
        toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                   programModule(), nullptr);
        if (!toolTip_) return;  // hints are a help, not a must
        colourToolTip();
    }
    std::wstring text = utf16(hint);
    TOOLINFOW tool{};
    // The shorter V2 size is accepted by the common controls before version 6 as well, which may
    // refuse a larger structure.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // uId is a window handle here, so the hint covers that whole control, and the tool tip watches
    // the control's mouse messages itself without being fed them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Null for a window that is not a recorded child, which includes the form's own window and a null
// handle.
Win32Form::Child* Win32Form::childOf(HWND window) {
    for (auto& c : children_) {
        if (c->window == window) return c.get();
    }
    return nullptr;
}

Win32Button* Win32Form::buttonOf(HWND window) {
    Child* child = childOf(window);
    // The cast holds because addButton() alone records this kind, and it passes a Win32Button.
    return child && child->kind == Kind::button ? static_cast<Win32Button*>(child->control) : nullptr;
}

// The control is made and filled with its text before keep() attaches childProc. The record and
// the tab order must exist before arrange(), which gives a docked memo its place and shrinks or
// shifts it around its docked neighbours.
Memo& Win32Form::addMemo(const ControlSpec& layout) {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (layout.tabOrder >= 0) style |= WS_TABSTOP;
    if (layout.verticalScrollBar) style |= WS_VSCROLL;
    const RECT at = placeOf(layout);
    HWND memo = createChild(WC_EDITW, L"", style, WS_EX_CLIENTEDGE, window_, layout.name, at);
    SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);  // no limit
    auto control = std::make_unique<Win32Memo>(memo, layout.name);
    if (!layout.text.empty()) control->append(layout.text);
    keep(Kind::memo, memo, window_, layout, control.get(), at);
    order(window_, memo, layout.tabOrder, 1);
    addHint(memo, window_, layout.hint);
    // The reference stays valid after the move below: the unique_ptr changes hands, the object
    // does not change its address.
    Memo& added = *control;
    controls_.push_back(std::move(control));
    arrange();
    return added;
}

// WS_EX_CONTROLPARENT lets dialog navigation go into the panel; without it Tab would pass over the
// controls inside.
Panel& Win32Form::addPanel(const ControlSpec& layout) {
    const RECT at = placeOf(layout);
    HWND panel = createChild(kPanelClass, L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, window_,
                             layout.name, at);
    auto control = std::make_unique<Win32Panel>(panel, layout.name);
    keep(Kind::panel, panel, window_, layout, control.get(), at);
    order(window_, panel, layout.tabOrder, 1);
    Panel& added = *control;
    controls_.push_back(std::move(control));
    // applyTheme() makes brushes for the panels that exist when it runs; one added later gets its
    // brush here.
    if (const Theme* theme = app_.theme()) backgrounds_[panel] = CreateSolidBrush(theme->frame(layout.name).background);
    arrange();
    return added;
}

Button& Win32Form::addButton(Panel& parent, const ControlSpec& layout) {
    HWND host = hostOf(parent);
    // Matches what applyTheme() sets when the theme changes, so WM_DRAWITEM comes for exactly the
    // themed buttons.
    DWORD style = app_.theme() ? BS_OWNERDRAW : BS_PUSHBUTTON;
    if (layout.tabOrder >= 0) style |= WS_TABSTOP;
    const RECT at = placeOf(layout);
    HWND button = createChild(WC_BUTTONW, utf16(layout.caption), style, 0, host, layout.name, at);
    auto control = std::make_unique<Win32Button>(app_, button, layout.name);
    keep(Kind::button, button, host, layout, control.get(), at);
    order(host, button, layout.tabOrder, 1);
    addHint(button, host, layout.hint);
    Button& added = *control;
    controls_.push_back(std::move(control));
    return added;
}

// Makes two windows, the label under the name with "Label" added and the edit under the name
// itself. They share a tab order, with 0 and 1 as second key, so the label stays directly before
// its edit.
Edit& Win32Form::addLabeledEdit(Panel& parent, const ControlSpec& layout) {
    HWND host = hostOf(parent);
    const std::wstring caption = utf16(layout.caption);
    const SIZE text = textSize(caption);
    const RECT labelAt = labelPlace(layout, text);
    HWND label = createChild(WC_STATICW, caption, SS_LEFT, 0, host, layout.name + "Label", labelAt);
    DWORD style = ES_AUTOHSCROLL;
    if (layout.tabOrder >= 0) style |= WS_TABSTOP;
    // The style is the control's own filter for typing; childMessage() adds the filter for pasted
    // text and the test for 0 to 9.
    if (layout.digitsOnly) style |= ES_NUMBER;
    const RECT at = placeOf(layout);
    HWND edit = createChild(WC_EDITW, utf16(layout.text), style, WS_EX_CLIENTEDGE, host, layout.name, at);
    auto control = std::make_unique<Win32Edit>(edit, layout.name);
    Child& labelChild = keep(Kind::label, label, host, layout, nullptr, labelAt);
    // The size measured above is kept with its DPI, so arrange() need not measure the text again
    // until the DPI changes.
    labelChild.labelSize = text;
    labelChild.labelDpi = dpi_;
    keep(Kind::edit, edit, host, layout, control.get(), at);
    order(host, label, layout.tabOrder, 0);
    order(host, edit, layout.tabOrder, 1);
    addHint(edit, host, layout.hint);
    Edit& added = *control;
    controls_.push_back(std::move(control));
    return added;
}

StatusBar& Win32Form::addStatusBar(const ControlSpec& layout, const std::vector<StatusPanelSpec>& panels) {
    // Placed by our layout, not by the control itself.
    const RECT at = placeOf(layout);
    HWND bar = createChild(STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | SBARS_SIZEGRIP,
                           0, window_, layout.name, at);
    Child& child = keep(Kind::statusBar, bar, window_, layout, nullptr, at);
    for (const StatusPanelSpec& p : panels) child.parts.push_back(p.width);
    order(window_, bar, layout.tabOrder, 1);
    arrange();  // the parts, before their texts
    auto control = std::make_unique<Win32StatusBar>(bar, layout.name, panels);
    child.control = control.get();
    StatusBar& added = *control;
    controls_.push_back(std::move(control));
    return added;
}

// Throws std::out_of_range for an unknown name rather than returning null.
HWND Win32Form::handle(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end()) throw std::out_of_range("no control named " + name);
    return it->second;
}

HFONT Win32Form::makeFont() const {
    LOGFONTW font{};
    if (fontInstalled(layout_.fontFamily) && layout_.fontPixelHeight > 0) {
        // A negative height asks for the size of the characters without the extra leading: 12
        // pixels at 96 DPI become -18 at 144. The system's message font steps in when the family
        // is not installed or no height is given.
        font.lfHeight = -scale(layout_.fontPixelHeight);
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, utf16(layout_.fontFamily).c_str(), LF_FACESIZE);
    } else {
        font = messageFont(dpi_);
    }
    return CreateFontIndirectW(&font);
}

void Win32Form::loadIcons() {
    if (layout_.icon.empty()) return;
    const std::wstring name = utf16(layout_.icon);
    HINSTANCE module = app_.resources();
    auto load = [&](int size) {
        return static_cast<HICON>(LoadImageW(module, name.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    // The nominal sizes 32 and 16 become 48 and 24 at 144 DPI.
    HICON big = load(scale(32));
    HICON small = load(scale(16));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // The old icons go after the window has been given the new ones, since it uses an icon until
    // it is replaced.
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = big;
    smallIcon_ = small;
}

// A DPI of 0 or less, or the present one, changes nothing. The old font is deleted after all the
// children have the new one. The final arrange() measures the labels again, because their labelDpi
// no longer matches.
void Win32Form::setDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    HFONT old = font_;
    font_ = makeFont();
    for (const auto& c : children_) SendMessageW(c->window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old) DeleteObject(old);
    loadIcons();
    arrange();
}

// Docked controls first (bottom, then left, then the rest of the client
// area), then every other control at its scaled place in its parent.
void Win32Form::arrange() {
    // WM_NCDESTROY clears window_, and there is nothing to lay out after that.
    if (!window_) return;
    RECT client;
    GetClientRect(window_, &client);
    const int right = client.right;
    // `bottom` and `left` are the edges of what is still free. In a client area of 800 by 600, a
    // bottom bar 20 high and a left panel 200 wide leave 200, 0, 800, 580 for the control that
    // fills the rest.
    int bottom = client.bottom;
    int left = 0;
    const int top = 0;
    for (const auto& c : children_) {
        if (c->parent != window_ || c->layout.dock != Dock::bottom) continue;
        const int h = scale(c->layout.bounds.height);
        // Several bottom controls stack upwards in the order they were added, the first one
        // lowest.
        bottom -= h;
        place(*c, {0, bottom, right, bottom + h});
    }
    for (const auto& c : children_) {
        if (c->parent != window_ || c->layout.dock != Dock::left) continue;
        const int w = scale(c->layout.bounds.width);
        // Ends at `bottom`, so the bottom pass must be finished first.
        place(*c, {left, top, left + w, bottom});
        left += w;
    }
    for (const auto& c : children_) {
        const Bounds& b = c->layout.bounds;
        // A label is placed by its text and its edit's position, whichever parent it has.
        if (c->kind == Kind::label) {
            placeLabel(*c);
        } else if (c->parent == window_ && c->layout.dock == Dock::client) {
            place(*c, {left, top, right, bottom});
        } else if (c->parent != window_ || c->layout.dock == Dock::none) {
            const int x = scale(b.left);
            const int y = scale(b.top);
            place(*c, {x, y, x + scale(b.width), y + scale(b.height)});
        }
    }
}

// Moves a child only when its place changes: every move is a round trip
// to the window system.
void Win32Form::place(Child& child, RECT at) {
    // In a very small window docking can yield a right edge left of the left one; the size then
    // becomes 0 instead of negative.
    at.right = std::max(at.right, at.left);
    at.bottom = std::max(at.bottom, at.top);
    const bool same = child.isPlaced && EqualRect(&child.placed, &at);
    if (!same) {
        SetWindowPos(child.window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        child.placed = at;
        child.isPlaced = true;
    }
    // The parts are sent again after a DPI change even if the bar's rectangle came out the same.
    if (child.kind == Kind::statusBar && (!same || child.partsDpi != dpi_)) {
        std::vector<int> edges;
        int edge = 0;
        for (int width : child.parts) {
            // The control wants right edges, not widths: 100, 50 and 80 become 100, 150 and 230.
            // Scaling the running sum keeps rounding errors from adding up along the bar.
            edge += width;
            edges.push_back(scale(edge));
        }
        SendMessageW(child.window, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        child.partsDpi = dpi_;
    }
}

void Win32Form::placeLabel(Child& label) {
    if (label.labelDpi != dpi_) {
        // The caption is read back from the window, as the record does not keep the converted
        // text.
        label.labelSize = textSize(windowText(label.window));
        label.labelDpi = dpi_;
    }
    place(label, labelPlace(label.layout, label.labelSize));
}

// The outer size for a client area of this size at the current DPI; the
// frame the system really draws may differ from what it reports, so the
// result is measured and mended once.
void Win32Form::setClientSize(int width, int height) {
    // If 600 is wanted and the client area comes out 596 wide, the second call asks for 4 more. A
    // client rectangle starts at 0, 0, so `right` and `bottom` are its size.
    const SIZE outer = outerSize(width, height, kFormStyle, kFormExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height) {
        SetWindowPos(window_, nullptr, 0, 0, outer.cx + width - client.right, outer.cy + height - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Form::show() {
    // The DPI is brought up to date first, since the sizes after it are scaled with it. The client
    // size is set again from the layout, so a size the user gave the window before is not kept.
    setDpi(dpiOf(window_));
    setClientSize(scale(layout_.clientWidth), scale(layout_.clientHeight));
    if (layout_.centred) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& area = monitor.rcWork;
        RECT outer;
        GetWindowRect(window_, &outer);
        // On a work area 1920 wide starting at 0, a window 800 wide goes to 560. area.left is
        // added because a monitor's coordinates need not start at 0, and the work area leaves out
        // the taskbar.
        const int x = area.left + ((area.right - area.left) - (outer.right - outer.left)) / 2;
        const int y = area.top + ((area.bottom - area.top) - (outer.bottom - outer.top)) / 2;
        SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    // Activation during ShowWindow normally sets the focus through WM_ACTIVATE; this covers the
    // case where no control of the form has it afterwards.
    HWND focus = GetFocus();
    if (!focus || !IsChild(window_, focus)) focusFirst();
}

void Win32Form::focusFirst() {
    // The first enabled tab stop, entering panels where they stand.
    std::function<HWND(HWND)> first = [&](HWND parent) -> HWND {
        // A parent without recorded children ends the recursion, so trying a label or a status bar
        // as a parent does no harm.
        auto it = tabs_.find(parent);
        if (it == tabs_.end()) return nullptr;
        for (const TabEntry& e : it->second) {
            // A hidden or disabled panel is skipped with all that it contains.
            if (!IsWindowVisible(e.window) || !IsWindowEnabled(e.window)) continue;
            if (GetWindowLongPtrW(e.window, GWL_STYLE) & WS_TABSTOP) return e.window;
            if (HWND inner = first(e.window)) return inner;
        }
        return nullptr;
    };
    // With no usable tab stop the focus stays where it is.
    if (HWND target = first(window_)) SetFocus(target);
}

// Sends the same WM_COMMAND to the parent as a mouse click causes, so controlMessage() and click()
// handle both. Bit 30 is set while the key is held down; such repeats click nothing. The result is
// still true for a repeat or a disabled button, which keeps Return from going on to the dialog
// keys.
bool Win32Form::pressButton(HWND target, LPARAM keyData) {
    Win32Button* button = buttonOf(target);
    if (!button) return false;
    const bool repeated = (keyData & (1L << 30)) != 0;
    if (!repeated && IsWindowEnabled(target)) {
        SendMessageW(GetParent(target), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED),
                     reinterpret_cast<LPARAM>(target));
    }
    return true;
}

// Rebuilds whatever depends on the theme: the brushes, the button styles and the tool tip colours,
// then repaints. The constructor runs it too, when there are no children yet.
void Win32Form::applyTheme() {
    const Theme* theme = app_.theme();
    deleteBrushes();
    if (theme) {
        windowBrush_ = CreateSolidBrush(theme->window);
        editBrush_ = CreateSolidBrush(theme->edit.base);
        memoBrush_ = CreateSolidBrush(theme->memo.base);
    }
    for (const auto& c : children_) {
        if (theme && c->kind == Kind::panel) {
            backgrounds_[c->window] = CreateSolidBrush(theme->frame(c->layout.name).background);
        }
        if (c->kind == Kind::button) {
            // Just the button type bits are exchanged, so WS_TABSTOP, visibility and the disabled
            // state survive.
            const LONG_PTR style = GetWindowLongPtrW(c->window, GWL_STYLE);
            SetWindowLongPtrW(c->window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) |
                                                        (theme ? BS_OWNERDRAW : BS_PUSHBUTTON));
        }
    }
    colourToolTip();
    // RDW_FRAME is needed because the borders of edits and memos lie outside their client areas.
    if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Win32Form::colourToolTip() {
    // addHint() calls this again once the tool tip exists, so nothing is lost by returning here.
    if (!toolTip_) return;
    if (const Theme* theme = app_.theme()) {
        // Colours of their own only without the system's visual style.
        SetWindowTheme(toolTip_, L"", L"");
        SendMessageW(toolTip_, TTM_SETTIPBKCOLOR, theme->toolTipBase, 0);
        SendMessageW(toolTip_, TTM_SETTIPTEXTCOLOR, theme->toolTipText, 0);
    } else {
        SetWindowTheme(toolTip_, nullptr, nullptr);
    }
}

// Also sets the handles to null and empties the map. The drawing code reads a null windowBrush_ as
// no theme, and a second call finds nothing to delete.
void Win32Form::deleteBrushes() {
    for (HBRUSH* b : {&windowBrush_, &editBrush_, &memoBrush_}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
    for (auto& [window, brush] : backgrounds_) DeleteObject(brush);
    backgrounds_.clear();
}

void Win32Form::paintPanel(const Child& panel, HDC dc) {
    RECT r;
    GetClientRect(panel.window, &r);
    // The frame's look is chosen by the panel's name in the layout, so panels can differ within
    // one theme.
    if (const Theme* theme = app_.theme()) {
        const FrameLook& look = theme->frame(panel.layout.name);
        fill(dc, r, look.background);
        frameRect(dc, r, look.border);
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
}

void Win32Form::paintStatusBar(const Child& bar, HDC dc) {
    // childMessage() calls this under a theme only, so the pointer is not null here.
    const Theme& theme = *app_.theme();
    const FrameLook& look = theme.frame(bar.layout.name);
    RECT r;
    GetClientRect(bar.window, &r);
    fill(dc, r, look.background);
    fill(dc, {r.left, r.top, r.right, r.top + 1}, look.border);
    if (!bar.control) return;
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.text);
    // The cast rests on the kind: the records of status bars get their control from
    // addStatusBar(). The stored texts are drawn, without the alignment tabs that show() sends to
    // the control.
    const auto& panels = static_cast<const Win32StatusBar*>(bar.control)->panels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        RECT part;
        // The control knows where its parts lie; one it gives no rectangle for is left out.
        if (!SendMessageW(bar.window, SB_GETRECT, i, reinterpret_cast<LPARAM>(&part))) continue;
        fill(dc, {part.right - 1, part.top + 1, part.right, part.bottom}, look.separator);
        RECT text = part;
        InflateRect(&text, -scale(2), 0);
        const std::wstring caption = utf16(panels[i].text);
        const UINT align = panels[i].alignment == TextAlign::center  ? DT_CENTER
                           : panels[i].alignment == TextAlign::right ? DT_RIGHT
                                                                     : DT_LEFT;
        // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

// The edge of an edit in the look's colours, one pixel of border and one
// of the field's own colour, over the system's two-pixel client edge.
void Win32Form::paintEditFrame(const Child& edit) {
    const Theme& theme = *app_.theme();
    const FieldLook& look = edit.kind == Kind::memo ? theme.memo : theme.edit;
    // A window DC reaches the border, which a client DC does not. Its origin is the window's top
    // left corner, so the screen rectangle is shifted to 0, 0.
    HDC dc = GetWindowDC(edit.window);
    RECT r;
    GetWindowRect(edit.window, &r);
    OffsetRect(&r, -r.left, -r.top);
    frameRect(dc, r, GetFocus() == edit.window ? look.focusBorder : look.border);
    InflateRect(&r, -1, -1);
    frameRect(dc, r, look.base);
    ReleaseDC(edit.window, dc);
}

// Disabled wins over pressed, and pressed over hover. Hover comes from the Child record, kept by
// childMessage(), since the item state is not asked for it. The backdrop is the colour of the
// panel the button stands on.
void Win32Form::drawButton(const DRAWITEMSTRUCT& item) {
    Child* child = childOf(item.hwndItem);
    const Theme& theme = *app_.theme();
    ButtonState state = ButtonState::normal;
    if (item.itemState & ODS_DISABLED) {
        state = ButtonState::disabled;
    } else if (item.itemState & ODS_SELECTED) {
        state = ButtonState::pressed;
    } else if (child && child->hovered) {
        state = ButtonState::hover;
    }
    COLORREF backdrop = theme.window;
    if (child && child->parent != window_) {
        if (Child* host = childOf(child->parent)) backdrop = theme.frame(host->layout.name).background;
    }
    // The form's font is selected for the drawing and the previous one put back, as the DC belongs
    // to the caller.
    HGDIOBJ old = SelectObject(item.hDC, font_);
    paintButton(item.hDC, item.rcItem, theme, state, (item.itemState & ODS_FOCUS) != 0, backdrop,
                windowText(item.hwndItem), dpi_);
    SelectObject(item.hDC, old);
}

// ---- The application

namespace {

// Turns the interface into the type that the public functions work with, and throws
// std::invalid_argument for another implementation's form.
Win32Form& asWin32(Form& form) {
    auto* f = dynamic_cast<Win32Form*>(&form);
    if (!f) throw std::invalid_argument("form does not belong to the Win32 backend");
    return *f;
}

// Copies one resource into the vector whose address comes in `out`. An unreadable one is skipped,
// and TRUE carries the enumeration on to the next.
BOOL CALLBACK collectSheet(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data) {
        reinterpret_cast<std::vector<std::string>*>(out)->emplace_back(static_cast<const char*>(data),
                                                                       SizeofResource(module, found));
    }
    return TRUE;
}

}  // namespace

// A null handle stands for the program's own module, so loadIcons() and trySetStyle() need no
// special case.
Win32Application::Win32Application(HINSTANCE resources) : resources_(resources ? resources : programModule()) {}

Win32Application::~Win32Application() = default;

// Needed before the first form, since CreateWindowExW fails for a class that is not registered.
// Later calls return at once.
void Win32Application::initialize() {
    if (initialized_) return;
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = &Win32Form::formProc;
    form.hInstance = programModule();
    form.hCursor = systemCursor(IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);

    // Copies the form class and changes what differs. The two redraw styles repaint the whole
    // panel when its size changes, without which the border drawn at the old edge would remain.
    WNDCLASSEXW panel = form;
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = &Win32Form::panelProc;
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
    initialized_ = true;
}

bool Win32Application::trySetStyle(const std::string& name) {
    initialize();
    std::vector<std::string> sheets;
    EnumResourceNamesW(resources_, kStyleType, collectSheet, reinterpret_cast<LONG_PTR>(&sheets));
    for (const std::string& sheet : sheets) {
        std::optional<Theme> theme = parseTheme(sheet);
        // An unreadable sheet is treated like one of another name, and the search goes on.
        if (!theme || !sameStyleName(theme->name, name)) continue;
        // The new theme is in place before the forms are told, because applyTheme() asks the
        // application for it. When no sheet matches, the previous theme stays.
        theme_ = std::make_unique<Theme>(std::move(*theme));
        for (Win32Form* form : forms_) form->applyTheme();
        return true;
    }

    // A task dialog has a Close button of its own; without version 6 of
    // the common controls a message box stands in.
    using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    // The function is looked up at run time, because a program that imported it directly would not
    // start with a comctl32 that lacks it.
    HMODULE common = GetModuleHandleW(L"comctl32.dll");
    const auto taskDialog = common ? reinterpret_cast<TaskDialogIndirectFn>(
                                         reinterpret_cast<void*>(GetProcAddress(common, "TaskDialogIndirect")))
                                   : nullptr;
    const std::wstring text = utf16(styleNotFoundText(name));
    const std::wstring caption = title();
    if (taskDialog) {
        TASKDIALOGCONFIG box{};
        box.cbSize = sizeof box;
        box.hwndParent = dialogOwner();
        box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        box.dwCommonButtons = TDCBF_CLOSE_BUTTON;
        box.pszWindowTitle = caption.c_str();
        box.pszMainIcon = TD_ERROR_ICON;
        box.pszContent = text.c_str();
        // Success means the dialog was shown and closed again; on failure the message box below
        // tells the user instead.
        if (SUCCEEDED(taskDialog(&box, nullptr, nullptr, nullptr))) return false;
    }
    HWND owner = dialogOwner();
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    return false;
}

std::unique_ptr<Form> Win32Application::createForm(const FormSpec& layout) {
    initialize();
    return std::make_unique<Win32Form>(*this, layout);
}

// Returns once the main window is destroyed and its quit message taken. If that window is already
// gone and no quit message waits, the loop ends without blocking in GetMessageW.
void Win32Application::run(Form& mainForm) {
    Win32Form& form = asWin32(mainForm);
    mainWindow_ = form.window();
    form.show();
    MSG msg;
    // Until the quit message that the main window's end posts.
    while (IsWindow(mainWindow_) || PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        // GetMessageW gives 0 for the quit message and -1 for an error.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        dispatch(msg);
    }
    mainWindow_ = nullptr;
}

void Win32Application::show(Form& form) { asWin32(form).show(); }

// A quit message is posted again with its exit code and ends this call; swallowed here, it would
// leave run() waiting.
void Win32Application::processMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the loop that waits for it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        dispatch(msg);
    }
}

// Finds the form from the top-level window above the message's target. Return on one of its
// buttons is handled before IsDialogMessageW sees the key. Messages for other windows, or for the
// thread, are translated and dispatched as usual.
void Win32Application::dispatch(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    auto form = std::find_if(forms_.begin(), forms_.end(), [&](Win32Form* f) { return f->window() == root; });
    if (root && form != forms_.end()) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && (*form)->pressButton(msg.hwnd, msg.lParam)) {
            return;
        }
        if (IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// The active window of this thread comes first, so a box raised from a second form belongs to that
// form. Null leads the callers to MB_TASKMODAL.
HWND Win32Application::dialogOwner() const {
    if (HWND active = GetActiveWindow()) return active;
    return mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr;
}

void Win32Application::showMessage(const std::string& text) {
    HWND owner = dialogOwner();
    MessageBoxW(owner, utf16(text).c_str(), title().c_str(), MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

void Win32Application::showException(const std::string& text) {
    HWND owner = dialogOwner();
    MessageBoxW(owner, utf16(text).c_str(), title().c_str(),
                MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

void Win32Application::beginBusy() {
    // The cursor is saved at the outermost call alone; an inner one would save the wait cursor
    // itself.
    if (busyDepth_++ == 0) cursorBeforeBusy_ = SetCursor(systemCursor(IDC_WAIT));
}

void Win32Application::endBusy() {
    // An extra call leaves the depth at 0 instead of taking it below, which would upset the next
    // beginBusy().
    if (busyDepth_ == 0 || --busyDepth_ > 0) return;
    SetCursor(cursorBeforeBusy_ ? cursorBeforeBusy_ : systemCursor(IDC_ARROW));
    cursorBeforeBusy_ = nullptr;
}

// A path ending in `\App.exe` gives `App`. If no separator is found, npos + 1 is 0 and the whole
// string is kept; a name without a dot stays complete.
std::wstring Win32Application::title() const {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, n);
    file = file.substr(file.find_last_of(L"\\/") + 1);
    return file.substr(0, file.find_last_of(L'.'));
}

void Win32Application::formCreated(Win32Form* form) { forms_.push_back(form); }

void Win32Application::formGone(Win32Form* form) { forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end()); }

void Win32Application::windowDestroyed(HWND window) {
    // The end of another form does not stop the loop.
    if (window == mainWindow_) PostQuitMessage(0);
}

HWND Win32Application::windowOf(Form& form) { return asWin32(form).window(); }

HWND Win32Application::handleOf(Form& form, const std::string& name) { return asWin32(form).handle(name); }

HWND Win32Application::toolTipOf(Form& form) { return asWin32(form).toolTip(); }

int Win32Application::dpiOf(Form& form) { return asWin32(form).dpi(); }

}  // namespace Zorv::Ui::Win32
