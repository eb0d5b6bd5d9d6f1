#pragma once
// Where the main window's controls sit, as drawn at 96 DPI, in their
// parent's client area.

#include <windows.h>

#include <ostream>
#include <string>

// Rectangles compare and print in test expectations.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace Zorv::Testing::Win32 {

struct Placed {
    const char* name;
    RECT at;  // left, top, right, bottom
};

inline constexpr Placed kForm1Layout[] = {
    {"memo", {185, 0, 434, 302}},         {"Panel1", {0, 0, 185, 302}},
    {"btnFixErr", {24, 251, 145, 291}},   {"btnGetErr", {24, 220, 145, 245}},
    {"btnOpen", {24, 116, 145, 141}},     {"edCode", {24, 191, 145, 212}},
    {"edIpAddress", {24, 40, 145, 61}},   {"edPort", {96, 80, 145, 101}},
    {"btnDisconnect", {24, 147, 145, 172}}, {"btnFillDate", {144, 189, 179, 214}},
    {"StatusBar", {0, 302, 434, 321}},
};

// Right edges of the status bar's three parts: 70, 250 and 100 wide.
inline constexpr int kStatusPartEdges[] = {70, 320, 420};

inline int scaledBy(int value, int dpi) { return MulDiv(value, dpi, 96); }

// Where `placed` sits at `dpi` in a client area of `width` x `height`
// (by default the drawn size, scaled): a control's position and size scale
// each, while the docked ones (the status bar at the bottom, Panel1 on the
// left, the memo in the rest) fill the client area around each other.
inline RECT expectedAt(const Placed& placed, int dpi, int width = 0, int height = 0) {
    const RECT& r = placed.at;
    if (width == 0) width = scaledBy(434, dpi);
    if (height == 0) height = scaledBy(321, dpi);
    const int barTop = height - scaledBy(19, dpi);
    const std::string name = placed.name;
    if (name == "StatusBar") return {0, barTop, width, height};
    if (name == "Panel1") return {0, 0, scaledBy(185, dpi), barTop};
    if (name == "memo") return {scaledBy(185, dpi), 0, width, barTop};
    const int left = scaledBy(r.left, dpi);
    const int top = scaledBy(r.top, dpi);
    return {left, top, left + scaledBy(r.right - r.left, dpi), top + scaledBy(r.bottom - r.top, dpi)};
}

}  // namespace Zorv::Testing::Win32
