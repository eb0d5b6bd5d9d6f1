/*
 * Runs a top-level window and the controls on it. The add functions enter a spec in layout_,
 * create the control at the bounds that yields, and store it through keep, which also sets its
 * place among its siblings. From then on arrange moves the controls whenever the client area, the
 * DPI or the set of docked controls changes. DPI, font and look travel to the controls in
 * context_, which the constructor fills before a control can be added. show fits the window to the
 * layout, centres it if asked, and gives the first control the focus.
 */
#include "ui/win32/Win32Form.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "ui/win32/Win32Button.h"
#include "ui/win32/Win32CommonControls.h"
#include "ui/win32/Win32Edit.h"
#include "ui/win32/Win32Label.h"
#include "ui/win32/Win32Memo.h"
#include "ui/win32/Win32Panel.h"
#include "ui/win32/Win32StatusBar.h"
#include "ui/win32/Win32ToolTips.h"
#include "ui/win32/Win32Dpi.h"
#include "ui/win32/Win32Paint.h"
#include "platform/windows/WideText.h"

namespace Zorv::Ui::Win32 {

namespace {

// WS_CLIPCHILDREN keeps the background fill of WM_ERASEBKGND from painting over the controls.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

int CALLBACK noteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // One match is enough, and zero ends the enumeration.
    return 0;
}

bool fontInstalled(const std::string& family) {
    // An empty face name would make the enumeration report every family, and so count as
    // installed.
    if (family.empty()) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, Platform::toWide(family).c_str(), LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

// The window is made at the system DPI, because its own is known only once it exists. The font,
// icons and client size are then worked out from the window's DPI, and the host is told last, when
// the form is complete.
Win32Form::Win32Form(FormHost& host, const FormSpec& formSpec)
    : host_(host), spec_(formSpec), layout_(formSpec) {
    context_.app = &host_.application();
    context_.look = host_.look();
    context_.dpi = systemDpi();
    const Size client = layout_.clientSize(context_.dpi);
    const SIZE outer = outerSize(client.width, client.height, kFormStyle, kFormExStyle, context_.dpi);
    CreateWindowExW(kFormExStyle, kFormClass, Platform::toWide(spec_.caption).c_str(), kFormStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // windowProc has stored window_ during WM_NCCREATE, so the result of CreateWindowExW is not
    // needed.
    if (!window_) throw Exception("Error creating window " + spec_.name);
    toolTips_ = std::make_unique<Win32ToolTips>(window_);
    context_.dpi = dpiOf(window_);
    context_.font = makeFont();
    loadIcons();
    setClientSize(layout_.clientSize(context_.dpi));
    // Uses toolTips_ without a test, so the tooltips have to be made before this call.
    lookChanged();
    host_.formCreated(*this);
}

// DestroyWindow takes the child windows with it while the control objects still live, since
// members are destroyed only after this body. Font, icons and brush go after the window that uses
// them.
Win32Form::~Win32Form() {
    host_.formGone(*this);
    if (window_) DestroyWindow(window_);
    if (context_.font) DeleteObject(context_.font);
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    if (background_) DeleteObject(background_);
}

LRESULT CALLBACK Win32Form::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    // Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no form here
    // and get the default handling.
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->message(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Form::message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (Win32Control::routeFromChild(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_SIZE:
            arrange();
            return 0;
        case WM_GETMINMAXINFO: {
            const Size smallest = layout_.smallestClientSize(context_.dpi);
            const SIZE outer = outerSize(smallest.width, smallest.height, kFormStyle, kFormExStyle, context_.dpi);
            // The limit applies to the outer window, so the smallest client size has the frame
            // added first.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {outer.cx, outer.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            // The DPI and font change before the window is resized, so that the WM_SIZE this
            // causes already lays out at the new scale.
            setDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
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
                if (focus && IsChild(window, focus)) lastFocus_ = focus;
                return 0;
            }
            // lastFocus_ is kept, ready for when the window is restored.
            if (HIWORD(wParam)) return 0;  // minimised
            // The control may have been destroyed or disabled while the window was inactive; then
            // the first usable one takes its place.
            if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
                SetFocus(lastFocus_);
            } else {
                focusFirst();
            }
            // DefWindowProcW is not called, as it would put the focus on the form itself.
            return 0;
        case WM_SETCURSOR:
            if (host_.busy()) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
                // A child's default handling asks its parent first, so TRUE holds the wait cursor
                // over such children too.
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            if (background_) {
                RECT r;
                GetClientRect(window, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
                return 1;
            }
            break;
        case WM_SYSCOLORCHANGE:
            // The common controls hear of it only from their parent.
            for (const auto& [name, c] : controls_) SendMessageW(c->window(), WM_SYSCOLORCHANGE, wParam, lParam);
            host_.systemChanged(true);
            return 0;
        case WM_SETTINGCHANGE:
            host_.systemChanged(false);
            break;
        case WM_DESTROY:
            host_.windowDestroyed(window);
            return 0;
        case WM_NCDESTROY:
            // The handle is dead after this message. Clearing it keeps the destructor from
            // destroying the window again and turns arrange into a no-op.
            window_ = nullptr;
            // There are no tooltips yet if the window goes while the constructor is still creating
            // it.
            if (toolTips_) toolTips_->ownerGone();
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::string Win32Form::caption() const { return Platform::fromWide(windowText(window_)); }

// Registers the control and returns its bounds in the present client area. Until keep has stored
// the control, the layout knows a name that controls_ lacks, so arrange must not run in between:
// its lookup would throw.
Bounds Win32Form::enter(const ControlSpec& controlSpec, bool onForm) {
    layout_.add(controlSpec, onForm);
    RECT client;
    GetClientRect(window_, &client);
    // Places come in the order added: the new control's is the last.
    return layout_.arrange({client.right, client.bottom}, context_.dpi).back().bounds;
}

// Made where it belongs, so building the window moves nothing; the docked
// ones made before it make room later (arrange).
Birth Win32Form::birth(HWND parent, const ControlSpec& controlSpec) {
    return {parent, nextId_++, enter(controlSpec, parent == window_)};
}

template <typename T>
T& Win32Form::keep(std::unique_ptr<T> control) {
    T& kept = *control;
    // Gathered before the new control is stored, so the list holds only its elders.
    const std::vector<Win32Control*> siblings = childrenOf(kept.parentWindow());
    // Keeps the z-order, which dialog navigation follows, in step with tabKey. With siblings A and
    // C and a new B between them, the search stops at C and B goes directly below A. An equal key
    // leaves the newcomer after its elder.
    auto after = std::upper_bound(siblings.begin(), siblings.end(), kept.tabKey(),
                                  [](const Win32Control::TabKey& key, const Win32Control* c) {
                                      return key < c->tabKey();
                                  });
    // A new child already stands below its elder siblings.
    if (after != siblings.end()) {
        HWND above = after == siblings.begin() ? HWND_TOP : (*std::prev(after))->window();
        SetWindowPos(kept.window(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    // Names must be unique: storing under a name already taken destroys the control held there.
    controls_[kept.Win32Control::name()] = std::move(control);
    return kept;
}

// Buttons and edits need the panel's window, which the Panel interface does not offer here; a
// panel of another backend throws.
Win32Panel& Win32Form::panelOf(Panel& panel) const {
    auto* p = dynamic_cast<Win32Panel*>(&panel);
    if (!p) throw std::invalid_argument("panel does not belong to the Win32 backend");
    return *p;
}

// controls_ is kept by name and mixes the form's own children with those on panels, so the
// children of one parent are picked out and sorted by tabKey on each call.
std::vector<Win32Control*> Win32Form::childrenOf(HWND parent) const {
    std::vector<Win32Control*> children;
    for (const auto& [name, c] : controls_) {
        if (c->parentWindow() == parent) children.push_back(c.get());
    }
    std::sort(children.begin(), children.end(),
              [](const Win32Control* a, const Win32Control* b) { return a->tabKey() < b->tabKey(); });
    return children;
}

Memo& Win32Form::addMemo(const ControlSpec& controlSpec) {
    auto& memo = keep(std::make_unique<Win32Memo>(context_, controlSpec, birth(window_, controlSpec)));
    toolTips_->add(memo.window(), window_, controlSpec.hint);
    // Only after keep, because arrange looks up every placed name in controls_. Docked controls
    // made earlier now make room.
    arrange();
    return memo;
}

Panel& Win32Form::addPanel(const ControlSpec& controlSpec) {
    auto& panel = keep(std::make_unique<Win32Panel>(context_, controlSpec, birth(window_, controlSpec)));
    arrange();
    return panel;
}

Button& Win32Form::addButton(Panel& parent, const ControlSpec& controlSpec) {
    Win32Panel& host = panelOf(parent);
    // birth creates the button at its bounds on the panel, so no arrange follows, unlike for the
    // docked controls.
    auto& button = keep(std::make_unique<Win32Button>(context_, host, controlSpec, birth(host.window(), controlSpec)));
    toolTips_->add(button.window(), host.window(), controlSpec.hint);
    return button;
}

// One spec makes two controls, but only the edit enters the layout. The label's bounds are derived
// from the edit's, here and later in Win32Edit::place. The label is made first because the edit
// keeps a reference to it.
Edit& Win32Form::addLabeledEdit(Panel& parent, const ControlSpec& controlSpec) {
    Win32Panel& host = panelOf(parent);
    const Size text = Win32Label::measure(context_, Platform::toWide(controlSpec.caption));
    const Bounds at = enter(controlSpec, false);
    const Birth labelBirth{host.window(), nextId_++, labelBounds(at, text, context_.dpi)};
    auto& label = keep(std::make_unique<Win32Label>(context_, host, controlSpec, labelBirth, text));
    auto& edit = keep(std::make_unique<Win32Edit>(context_, controlSpec, Birth{host.window(), nextId_++, at}, label));
    toolTips_->add(edit.window(), host.window(), controlSpec.hint);
    return edit;
}

StatusBar& Win32Form::addStatusBar(const ControlSpec& controlSpec, const std::vector<StatusPanelSpec>& panels) {
    auto& bar = keep(std::make_unique<Win32StatusBar>(context_, controlSpec, birth(window_, controlSpec), panels));
    arrange();
    return bar;
}

HWND Win32Form::toolTip() const { return toolTips_->window(); }

HWND Win32Form::handle(const std::string& name) const {
    // The form's own name is tried first, so a control sharing it could not be reached here.
    if (name == spec_.name) return window_;
    auto it = controls_.find(name);
    if (it == controls_.end()) throw std::out_of_range("no control named " + name);
    return it->second->window();
}

// Returns a font the caller has to delete. The height is negative to mean character height: 12
// pixels at 96 DPI become -18 at 144. Without an installed family or a positive height in the
// spec, the system's message font is used.
HFONT Win32Form::makeFont() const {
    LOGFONTW font{};
    if (fontInstalled(spec_.fontFamily) && spec_.fontPixelHeight > 0) {
        font.lfHeight = -scaled(spec_.fontPixelHeight, context_.dpi);
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, Platform::toWide(spec_.fontFamily).c_str(), LF_FACESIZE);
    } else {
        font = messageFont(context_.dpi);
    }
    return CreateFontIndirectW(&font);
}

// Loads both sizes for the current DPI, 48 and 24 pixels at 144. The window gets the new icons
// before the old are destroyed, so it does not hold a dead handle. They are loaded unshared, which
// makes the form responsible for destroying them.
void Win32Form::loadIcons() {
    if (spec_.icon.empty()) return;
    const std::wstring name = Platform::toWide(spec_.icon);
    HINSTANCE module = host_.resources();
    auto load = [&](int size) {
        return static_cast<HICON>(LoadImageW(module, name.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    HICON big = load(scaled(32, context_.dpi));
    HICON small = load(scaled(16, context_.dpi));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = big;
    smallIcon_ = small;
}

void Win32Form::setDpi(int dpi) {
    // With an unchanged DPI nothing is rebuilt, so show can call this freely.
    if (dpi <= 0 || dpi == context_.dpi) return;
    context_.dpi = dpi;
    HFONT old = context_.font;
    context_.font = makeFont();
    for (const auto& [name, c] : controls_) {
        SendMessageW(c->window(), WM_SETFONT, reinterpret_cast<WPARAM>(context_.font), TRUE);
    }
    // WM_SETFONT does not hand over ownership, so the old font must outlive its last use: it is
    // deleted only when every control has the new one.
    if (old) DeleteObject(old);
    loadIcons();
    arrange();
}

// Places come from the layout by name, in pixels at the current DPI. A labelled edit moves its
// label itself, as labels are not in the layout.
void Win32Form::arrange() {
    if (!window_) return;
    RECT client;
    GetClientRect(window_, &client);
    for (const Placed& p : layout_.arrange({client.right, client.bottom}, context_.dpi)) {
        controls_.at(p.name)->place(p.bounds);
    }
}

// The frame the system really draws may differ from what it reports, so
// the outer size is measured and mended once.
void Win32Form::setClientSize(Size size) {
    const SIZE outer = outerSize(size.width, size.height, kFormStyle, kFormExStyle, context_.dpi);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window_, &client);
    if (client.right != size.width || client.bottom != size.height) {
        // Adds what the client area fell short by: 400 wanted and 396 measured widens the window
        // by 4. A surplus shrinks it in the same way.
        SetWindowPos(window_, nullptr, 0, 0, outer.cx + size.width - client.right,
                     outer.cy + size.height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The order matters: the DPI decides the client size, and the outer size that results decides
// where the centre is.
void Win32Form::show() {
    setDpi(dpiOf(window_));
    setClientSize(layout_.clientSize(context_.dpi));
    if (spec_.centred) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT& area = monitor.rcWork;
        RECT outer;
        GetWindowRect(window_, &outer);
        // On a work area from 0 to 1920 a window 800 wide lands at x = 560. Adding area.left keeps
        // this right on a monitor that does not start at 0.
        const int x = area.left + ((area.right - area.left) - (outer.right - outer.left)) / 2;
        const int y = area.top + ((area.bottom - area.top) - (outer.bottom - outer.top)) / 2;
        SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The focus rectangle shows from the start, not only once the
    // keyboard has been used.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    HWND focus = GetFocus();
    // Showing the window normally activates it, and WM_ACTIVATE may already have set the focus; a
    // control that has it keeps it.
    if (!focus || !IsChild(window_, focus)) focusFirst();
}

void Win32Form::focusFirst() {
    // The first enabled tab stop, entering panels where they stand.
    std::function<HWND(HWND)> first = [&](HWND parent) -> HWND {
        for (const Win32Control* c : childrenOf(parent)) {
            HWND w = c->window();
            // Skipping a hidden or disabled panel skips everything on it too.
            if (!IsWindowVisible(w) || !IsWindowEnabled(w)) continue;
            // A tab stop is taken at once; otherwise the search goes into the window before moving
            // to its next sibling.
            if (GetWindowLongPtrW(w, GWL_STYLE) & WS_TABSTOP) return w;
            if (HWND inner = first(w)) return inner;
        }
        return nullptr;
    };
    // With no usable tab stop the focus stays where it is.
    if (HWND target = first(window_)) SetFocus(target);
}

void Win32Form::lookChanged() {
    // The context is renewed before the controls are told, because a control such as Win32Field
    // makes its brush from the look found there.
    context_.look = host_.look();
    context_.systemColours = host_.systemColours();
    if (background_) DeleteObject(background_);
    background_ = context_.look ? CreateSolidBrush(rgb(context_.look->window)) : nullptr;
    for (const auto& [name, c] : controls_) {
        // A visual style draws in colours of its own.
        if (context_.systemColours) {
            setNoWindowTheme(c->window());
        } else {
            setWindowTheme(c->window(), nullptr, nullptr);
        }
        c->lookChanged();
    }
    toolTips_->setLook(context_.look, context_.systemColours);
    // RDW_FRAME is needed along with the children, since fields draw their edges in WM_NCPAINT.
    if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace Zorv::Ui::Win32
