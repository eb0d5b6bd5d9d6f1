/*
 * Plays the user for the GUI tests: posts keys to real windows, reads back their text, pixels and
 * accessible names, and answers modal boxes. Key input goes to the focused window's queue and is
 * then pumped through the application's processMessages, so it has been handled when the call
 * returns. The window searches hand a pointer to a local through LPARAM to a callback that fills
 * it. Boxes run a loop of their own while the test's call is blocked, so a thread timer dispatched
 * by that loop finds, records and answers them.
 */
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/windows/SystemFolder.h"
#include "ui/win32/Win32Dpi.h"
#include "platform/windows/WideText.h"

namespace Zorv::Testing::Win32 {

namespace {

// The timer callback has no parameter for an object, so the live answerer is reached through this
// pointer. Only one may live at a time: each constructor overwrites it and each destructor sets it
// to null.
BoxAnswerer* answering = nullptr;

std::string withoutAmpersands(const std::wstring& caption) {
    std::wstring plain;
    for (wchar_t c : caption) {
        if (c != L'&') plain += c;
    }
    return Platform::fromWide(plain);
}

// Builds the lParam of a key message: repeat count 1 in the low word, scan code from bit 16, the
// extended flag in bit 24. A release also sets bits 30 and 31, for "was down" and "going up". With
// scan code 0x1C, a press gives 0x001C0001 and a release has 0xC01C0001 in its low 32 bits.
LPARAM keyData(UINT virtualKey, bool up, bool extended) {
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    LPARAM data = 1 | (static_cast<LPARAM>(scan) << 16);
    if (extended) data |= 1L << 24;
    if (up) data |= (1L << 30) | (1L << 31);
    return data;
}

struct Search {
    DWORD process;
    std::wstring windowClass;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM data) {
    auto& s = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // TRUE continues the enumeration and FALSE ends it, so the first match is the one kept. The
    // class name must match in case too.
    if (owner != s.process || !IsWindowVisible(window) || s.windowClass != className(window)) return TRUE;
    s.found = window;
    return FALSE;
}

}  // namespace

HWND windowOf(DWORD process, const wchar_t* windowClass) {
    Search s{process, windowClass, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND waitForWindow(DWORD process, const wchar_t* windowClass) {
    // 3000 tries 10 ms apart make the 30 s; the time the searches take comes on top.
    for (int i = 0; i < 3000; ++i) {
        if (HWND w = windowOf(process, windowClass)) return w;
        Sleep(10);
    }
    return nullptr;
}

void pressKey(Ui::Win32::Win32Application& app, UINT virtualKey, bool extended) {
    // GetFocus knows only the calling thread's windows, so this must run on the thread that owns
    // the focused one. A failed ASSERT leaves just this helper, not the calling test.
    HWND target = GetFocus();
    ASSERT_NE(target, nullptr) << "no window has the focus";
    // Posted, because a sent message goes straight to the window procedure and skips the loop,
    // where key presses become characters. The release goes to the same window even if the press
    // moves the focus.
    PostMessageW(target, WM_KEYDOWN, virtualKey, keyData(virtualKey, false, extended));
    PostMessageW(target, WM_KEYUP, virtualKey, keyData(virtualKey, true, extended));
    app.processMessages();
}

void typeText(Ui::Win32::Win32Application& app, const std::wstring& text) {
    for (wchar_t c : text) {
        // The low byte is the virtual key and the high byte the shift state. On a US layout "a"
        // gives 0x0041 and is pressed as a key, while "A" gives 0x0141, needs Shift, and goes as
        // WM_CHAR.
        const SHORT key = VkKeyScanW(c);
        HWND target = GetFocus();
        ASSERT_NE(target, nullptr) << "no window has the focus";
        if (key == -1 || HIBYTE(key) != 0) {
            // Not one key alone on this layout: the character itself.
            PostMessageW(target, WM_CHAR, c, 1);
            app.processMessages();
        } else {
            pressKey(app, LOBYTE(key));
        }
    }
}

RECT placeInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    // A RECT is passed as two points, its corners; the null source window means screen
    // coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// WM_GETTEXT, so the text of another process's control is its own too.
std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    // The timeout keeps a hung window from hanging the test: after 5 s, or at once if it is known
    // to hang, the text reads as empty.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    // WM_GETTEXT counts the terminator in the size it is given but not in what it returns: "abc"
    // needs a buffer of 4 and returns 3, to which the text is then cut.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &got)) {
        return {};
    }
    text.resize(static_cast<std::size_t>(got));
    return text;
}

COLORREF pixelAt(HWND window, int x, int y) {
    // RDW_UPDATENOW paints before the call returns, so the pixel read is of a fresh drawing. The
    // result is a COLORREF, with red in the low byte, unlike the pixels of Shown.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

Shown shownPixels(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    Shown shown{r.right - r.left, r.bottom - r.top, {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shown.width;
    info.bmiHeader.biHeight = -shown.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the bitmap can't be made, the size is still returned but the pixels stay empty.
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, shown.width, shown.height, screen, 0, 0, SRCCOPY);
        // GDI may batch drawing, so the copy must be finished before the bits are read directly.
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        shown.pixels.assign(pixels, pixels + static_cast<std::size_t>(shown.width) * shown.height);
        // The top byte of a 32-bit BI_RGB pixel has no defined meaning; cleared, equal colours
        // compare equal.
        for (std::uint32_t& p : shown.pixels) p &= 0xffffff;
        // A bitmap can't be deleted while it is selected into a DC.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return shown;
}

BoxAnswerer::BoxAnswerer(std::string button, std::chrono::milliseconds patience)
    : button_(std::move(button)), giveUp_(std::chrono::steady_clock::now() + patience) {
    answering = this;
    // With no window given, the ticks arrive in this thread's queue, and whichever loop is running
    // dispatches them, a modal box's included.
    timer_ = SetTimer(nullptr, 0, 20, &BoxAnswerer::tick);
}

BoxAnswerer::~BoxAnswerer() {
    if (timer_) KillTimer(nullptr, timer_);
    answering = nullptr;
}

void CALLBACK BoxAnswerer::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (answering) answering->look();
}

namespace {

struct Found {
    SeenBox seen;
    int answer = IDCANCEL;
    const std::string* wanted = nullptr;
};

BOOL CALLBACK collectBox(HWND w, LPARAM out) {
    // #32770 is the system's window class for dialog boxes.
    if (IsWindowVisible(w) && className(w) == L"#32770") reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
    return TRUE;
}

BOOL CALLBACK readBoxChild(HWND child, LPARAM data) {
    auto& f = *reinterpret_cast<Found*>(data);
    const std::wstring cls = className(child);
    const std::wstring text = textOf(child);
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        f.seen.buttons.push_back(withoutAmpersands(text));
        // Captions are compared without their ampersands, so "OK" finds "&OK". With no match the
        // answer stays IDCANCEL.
        if (f.seen.buttons.back() == *f.wanted) f.answer = GetDlgCtrlID(child);
    } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
            SendMessageW(child, STM_GETICON, 0, 0)) {
            f.seen.icon = true;
        }
        if (!text.empty()) {
            if (!f.seen.text.empty()) f.seen.text += "\n";
            f.seen.text += Platform::fromWide(text);
        }
    }
    return TRUE;
}

}  // namespace

SeenBox readBox(HWND box, const std::string& button, int* answer) {
    Found found;
    found.seen.title = Platform::fromWide(textOf(box));
    found.wanted = &button;
    EnumChildWindows(box, readBoxChild, reinterpret_cast<LPARAM>(&found));
    if (answer) *answer = found.answer;
    return found.seen;
}

void BoxAnswerer::look() {
    if (std::chrono::steady_clock::now() > giveUp_) {
        KillTimer(nullptr, timer_);
        // Zero tells the destructor that the timer is already gone.
        timer_ = 0;
        return;
    }
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), collectBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes) {
        // A box stays up until its posted answer is handled, so a later tick can find it again; it
        // must not be recorded or answered twice.
        if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) continue;
        int answer = IDCANCEL;
        seen_.push_back(readBox(box, button_, &answer));
        // Noted before whileUp runs: if that handles messages, a tick can enter look again while
        // this box is still up.
        answered_.push_back(box);
        if (whileUp) whileUp(box);
        // Posted, so the box closes from its own loop after this callback has returned.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }
}

namespace {

int CALLBACK noteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // One font is proof enough; zero ends the enumeration.
    return 0;
}

}  // namespace

bool fontInstalled(const std::wstring& family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family.c_str(), LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

void moveToDpi(HWND window, Ui::Size drawn, int dpi) {
    RECT outer;
    GetWindowRect(window, &outer);
    // The drawn size is scaled from 96 DPI before the frame is added: a width of 200 at 144 DPI
    // becomes 300.
    const SIZE size = Ui::Win32::outerSize(MulDiv(drawn.width, dpi, 96), MulDiv(drawn.height, dpi, 96),
                                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
    RECT suggested{outer.left, outer.top, outer.left + size.cx, outer.top + size.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

namespace {

BOOL CALLBACK collectChild(HWND child, LPARAM out) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
    return TRUE;
}

}  // namespace

std::vector<HWND> childWindows(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

ComApartment::ComApartment() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
    // Only a successful start is balanced; that includes S_FALSE, for a thread where COM was
    // already running.
    if (started_) CoUninitialize();
}

namespace {

// Child 0 is the object itself; its simple children count from 1.
VARIANT childId(long child) {
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    return id;
}

}  // namespace

AccessibleWindow::AccessibleWindow(HWND window) {
    using Fn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const Fn fromWindow = Platform::systemFunction<Fn>(L"oleacc.dll", "AccessibleObjectFromWindow");
    // MinGW's IID_IAccessible is wrong; __uuidof gives the right one.
    if (!fromWindow || FAILED(fromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object_)))) {
        // Null makes the object test false, and the destructor then releases nothing.
        object_ = nullptr;
    }
}

AccessibleWindow::~AccessibleWindow() {
    if (object_) object_->Release();
}

std::string AccessibleWindow::name(long child) const {
    BSTR name = nullptr;
    // S_FALSE means that there is no name, so success alone isn't enough.
    if (!object_ || object_->get_accName(childId(child), &name) != S_OK || !name) return {};
    const std::string read = Platform::fromWide(std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
    return read;
}

long AccessibleWindow::role(long child) const {
    VARIANT role;
    VariantInit(&role);
    long read = 0;
    // A role may also come as a string; that reads as 0, and VariantClear frees it.
    if (object_ && SUCCEEDED(object_->get_accRole(childId(child), &role)) && role.vt == VT_I4) read = role.lVal;
    VariantClear(&role);
    return read;
}

long AccessibleWindow::childCount() const {
    LONG count = 0;
    if (!object_ || FAILED(object_->get_accChildCount(&count))) return 0;
    return count;
}

std::vector<std::string> AccessibleWindow::childNames() const {
    std::vector<std::string> names;
    for (long i = 1; i <= childCount(); ++i) names.push_back(name(i));
    return names;
}

bool waitFor(Ui::Win32::Win32Application& app, const std::function<bool()>& done,
             std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the time, so one met during the last wait still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        app.processMessages();
        Sleep(10);
    }
    return true;
}

}  // namespace Zorv::Testing::Win32
