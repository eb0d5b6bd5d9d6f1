/*
 * Registers the window classes, picks a look from the style resources, pumps messages and shows
 * message boxes for the Win32 widgets. Forms enter forms_ through formCreated() and leave through
 * formGone(); look changes and the routing of dialog keys both walk that list. systemColours_
 * caches whether the system's colours are in force, and applyLook() and createForm() refresh it
 * before forms draw by it. run() records mainWindow_, whose destruction posts the quit message
 * that ends the loop.
 */
#include "ui/win32/Win32Application.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Processes.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Win32CommonControls.h"
#include "ui/win32/Win32Button.h"
#include "ui/win32/Win32Panel.h"
#include "ui/win32/Win32Paint.h"

namespace Zorv::Ui::Win32 {

namespace {

constexpr wchar_t kStyleType[] = L"ZORVSTYLE";

// A query that fails counts as no high contrast. The call needs cbSize filled in beforehand.
bool systemHighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// `id`: one of the IDC_ numbers.
HCURSOR systemCursor(LPCSTR id) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)); }

Win32Form& asWin32(Form& form) {
    auto* f = dynamic_cast<Win32Form*>(&form);
    if (!f) throw std::invalid_argument("form does not belong to the Win32 backend");
    return *f;
}

// `out` carries the address of the caller's vector. The result is TRUE even for a resource that
// cannot be loaded, because FALSE would end the enumeration and hide the sheets after it.
BOOL CALLBACK collectSheet(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data) {
        // The length is passed explicitly, since resource data need not end in a null.
        reinterpret_cast<std::vector<std::string>*>(out)->emplace_back(static_cast<const char*>(data),
                                                                       SizeofResource(module, found));
    }
    return TRUE;
}

}  // namespace

Win32Application::Win32Application(HINSTANCE resources)
    : resources_(resources ? resources : GetModuleHandleW(nullptr)), highContrast_(systemHighContrast) {}

Win32Application::~Win32Application() = default;

// Runs its body once; trySetStyle() and createForm() call it themselves, so a caller may start
// with either.
void Win32Application::initialize() {
    if (initialized_) return;
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    CommonControls::get().initCommonControlsEx(&controls);

    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = &Win32Form::windowProc;
    form.hInstance = GetModuleHandleW(nullptr);
    form.hCursor = systemCursor(IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);

    WNDCLASSEXW panel = form;
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = &Win32Panel::classProc;
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
    initialized_ = true;
}

// The sheets are read and parsed anew at each call, and the first whose name matches wins. A sheet
// that does not parse is passed over. When none matches, look_ stays as it was, the user is told,
// and the result is false.
bool Win32Application::trySetStyle(const std::string& name) {
    initialize();
    std::vector<std::string> sheets;
    EnumResourceNamesW(resources_, kStyleType, collectSheet, reinterpret_cast<LONG_PTR>(&sheets));
    for (const std::string& sheet : sheets) {
        std::optional<Look> look = parseLook(sheet, systemPalette());
        if (!look || !sameStyleName(look->name, name)) continue;
        look_ = std::make_unique<Look>(std::move(*look));
        applyLook();
        return true;
    }

    // A task dialog has a Close button of its own; without version 6 of
    // the common controls a message box stands in.
    const auto taskDialog = CommonControls::get().taskDialogIndirect;
    const std::wstring text = Platform::toWide(styleNotFoundText(name));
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
        if (SUCCEEDED(taskDialog(&box, nullptr, nullptr, nullptr))) return false;
    }
    HWND owner = dialogOwner();
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    return false;
}

void Win32Application::setSystemColours(bool always) {
    always_ = always;
    applyLook();
}

// An empty function brings back the system's own query, so highContrast_ can be called without a
// check.
void Win32Application::setHighContrastQuery(std::function<bool()> query) {
    highContrast_ = query ? std::move(query) : systemHighContrast;
    applyLook();
}

// With `colours` false, the forms are redrawn just when the answer flips: if systemColours_ is
// false and high contrast now says yes, applyLook() runs; if it still says no, nothing happens.
void Win32Application::systemChanged(bool colours) {
    if (colours && look_) {
        // What the sheet leaves to the system follows its colours.
        if (std::optional<Look> again = parseLook(look_->sheet, systemPalette())) *look_ = std::move(*again);
    }
    // Settings change for many a reason; the forms are drawn anew only
    // for one that concerns them.
    if (colours || (always_ || highContrast_()) != systemColours_) applyLook();
}

void Win32Application::applyLook() {
    systemColours_ = always_ || highContrast_();
    for (Win32Form* form : forms_) form->lookChanged();
}

// The state is asked for anew because no applyLook() may have run yet, and the cached value would
// then still be its initial false.
std::unique_ptr<Form> Win32Application::createForm(const FormSpec& layout) {
    initialize();
    systemColours_ = always_ || highContrast_();
    // FormHost is a private base, so the conversion has to happen here inside the class;
    // std::make_unique could not make it.
    FormHost& host = *this;
    return std::make_unique<Win32Form>(host, layout);
}

void Win32Application::run(Form& mainForm) {
    Win32Form& form = asWin32(mainForm);
    mainWindow_ = form.window();
    form.show();
    MSG msg;
    // Until the quit message that the main window's end posts.
    while (IsWindow(mainWindow_) || PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        // Zero is the quit message and -1 an error; both end the loop.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        dispatch(msg);
    }
    mainWindow_ = nullptr;
}

void Win32Application::show(Form& form) { asWin32(form).show(); }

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

// Messages for windows outside forms_ skip the dialog keys. Return is offered to the button before
// IsDialogMessageW, which would give the key its own dialog meaning.
void Win32Application::dispatch(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    auto form = std::find_if(forms_.begin(), forms_.end(), [&](Win32Form* f) { return f->window() == root; });
    if (root && form != forms_.end()) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && Win32Button::pressByKey(msg.hwnd, msg.lParam)) {
            return;
        }
        if (IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Null when this thread has no active window and the main window is gone or not set; the callers
// then use MB_TASKMODAL in place of an owner.
HWND Win32Application::dialogOwner() const {
    if (HWND active = GetActiveWindow()) return active;
    return mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr;
}

void Win32Application::showMessage(const std::string& text) {
    HWND owner = dialogOwner();
    MessageBoxW(owner, Platform::toWide(text).c_str(), title().c_str(), MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

void Win32Application::showException(const std::string& text) {
    HWND owner = dialogOwner();
    MessageBoxW(owner, Platform::toWide(text).c_str(), title().c_str(),
                MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

void Win32Application::beginBusy() {
    if (busyDepth_++ == 0) cursorBeforeBusy_ = SetCursor(systemCursor(IDC_WAIT));
}

// Calls nest: after two beginBusy() calls the first endBusy() leaves the depth at 1 and the wait
// cursor on. A call without a matching beginBusy() does nothing.
void Win32Application::endBusy() {
    if (busyDepth_ == 0 || --busyDepth_ > 0) return;
    SetCursor(cursorBeforeBusy_ ? cursorBeforeBusy_ : systemCursor(IDC_ARROW));
    cursorBeforeBusy_ = nullptr;
}

// From `C:\Tools\App.exe` the first cut leaves `App.exe` and the second `App`. Without a separator
// npos + 1 wraps to 0 and keeps the whole name; without a dot nothing is cut off.
std::wstring Win32Application::title() const {
    std::wstring file = Platform::toWide(Platform::executablePath());
    file = file.substr(file.find_last_of(L"\\/") + 1);
    return file.substr(0, file.find_last_of(L'.'));
}

void Win32Application::formCreated(Win32Form& form) { forms_.push_back(&form); }

void Win32Application::formGone(Win32Form& form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
}

void Win32Application::windowDestroyed(HWND window) {
    if (window == mainWindow_) PostQuitMessage(0);
}

HWND Win32Application::windowOf(Form& form) { return asWin32(form).window(); }

HWND Win32Application::handleOf(Form& form, const std::string& name) { return asWin32(form).handle(name); }

HWND Win32Application::toolTipOf(Form& form) { return asWin32(form).toolTip(); }

int Win32Application::dpiOf(Form& form) { return asWin32(form).dpi(); }

}  // namespace Zorv::Ui::Win32
