#pragma once
// Driving real Win32 windows from a test, on the test's own thread: key
// presses that go through the backend's message loop, modal boxes answered
// from inside their own loop, and what a window shows.

#include <windows.h>
#include <oleacc.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Win32Application.h"

namespace Zorv::Testing::Win32 {

// A key pressed and released on the focused window, as the keyboard would
// deliver it, then the messages handled as the program's loop does.
// `extended`: the key of the numeric keypad's block (keypad Enter).
void pressKey(Ui::Win32::Win32Application& app, UINT virtualKey, bool extended = false);
// Each character typed on the focused window the same way.
void typeText(Ui::Win32::Win32Application& app, const std::wstring& text);

// A visible top-level window of class `windowClass` of another process
// `process`, null when there is none; and the same, waiting up to 30 s.
HWND windowOf(DWORD process, const wchar_t* windowClass);
HWND waitForWindow(DWORD process, const wchar_t* windowClass);

// Tells the form `window`, whose client area is drawn `drawn` at 96 DPI,
// that it is now on a monitor of `dpi`, as Windows tells it: WM_DPICHANGED
// with the outer size Windows suggests for that DPI, at its place.
void moveToDpi(HWND window, Ui::Size drawn, int dpi);

// Where `window` sits in its parent's client area.
RECT placeInParent(HWND window);
std::wstring textOf(HWND window);
// The colour `window` shows at a point of its client area.
COLORREF pixelAt(HWND window, int x, int y);

// What `window` shows on the screen now, its edge included: 0xRRGGBB,
// row by row from the top.
struct Shown {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
Shown shownPixels(HWND window);

// A modal box (a message box or a task dialog) as the user saw it.
struct SeenBox {
    std::string title;
    std::string text;                  // its texts, joined with "\n"
    std::vector<std::string> buttons;  // captions, without "&"
    bool icon = false;                 // shows an icon
};

// What `box` shows; `answer` gets the id of its button captioned `button`
// (IDCANCEL when it has none). Works on another process's box too.
SeenBox readBox(HWND box, const std::string& button = "", int* answer = nullptr);

// Whether a font of this family is installed.
bool fontInstalled(const std::wstring& family);
// `window`'s class name.
std::wstring className(HWND window);
// Every window inside `window`, its children's children too.
std::vector<HWND> childWindows(HWND window);

// COM on this thread for as long as it lives: a screen reader's side of
// MSAA, which an object from another process crosses to.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool started_ = false;
};

// The client area of `window`, this process's or another's, as a screen
// reader reads it (MSAA): oleacc's AccessibleObjectFromWindow, as a screen
// reader asks for it. False when nothing answers.
class AccessibleWindow {
public:
    explicit AccessibleWindow(HWND window);
    ~AccessibleWindow();
    AccessibleWindow(const AccessibleWindow&) = delete;
    AccessibleWindow& operator=(const AccessibleWindow&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    // Its name and role (ROLE_SYSTEM_*, 0 when it gives none), or those of
    // its child `child` (from 1).
    std::string name(long child = 0) const;
    long role(long child = 0) const;
    long childCount() const;
    // Each child's name, in order.
    std::vector<std::string> childNames() const;

private:
    IAccessible* object_ = nullptr;
};

// Answers the modal boxes of this thread that come up while it lives: each
// is recorded and closed with the button captioned `button`. A box without
// such a button is closed with Escape's answer. Gives up waiting after
// `patience`, so a box that never comes fails the test instead of hanging
// it.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::string button,
                         std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    const std::vector<SeenBox>& seen() const { return seen_; }
    // Runs while the box is up, before it is answered.
    std::function<void(HWND box)> whileUp;

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void look();

    std::string button_;
    std::chrono::steady_clock::time_point giveUp_;
    std::vector<SeenBox> seen_;
    std::vector<HWND> answered_;
    UINT_PTR timer_ = 0;
};

// Polls `done`, handling messages between, for up to `limit`.
bool waitFor(Ui::Win32::Win32Application& app, const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace Zorv::Testing::Win32
