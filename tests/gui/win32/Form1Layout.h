#pragma once
// Where the main window's controls sit in their parent's client area: as
// drawn at 96 DPI, and as the widget layer's layout puts them at another
// DPI or size (that layout is tested on its own, without a display).

#include <windows.h>

#include <map>
#include <ostream>
#include <string>

#include "app/Unit1.h"
#include "ui/Layout.h"
#include "ui/memory/MemoryBackend.h"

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

// Where the layout puts each control of the main window at `dpi` in a
// client area of `width` x `height` (by default the drawn size, scaled),
// by name. The window is built on the in-memory backend to read it.
inline std::map<std::string, RECT> form1Arranged(Wrapper* wrapper, int dpi, int width = 0, int height = 0) {
    Ui::Memory::MemoryApplication app;
    App::TForm1 form(app, wrapper);
    const auto& window = dynamic_cast<const Ui::Memory::MemoryForm&>(form.form());
    if (width == 0) width = scaledBy(434, dpi);
    if (height == 0) height = scaledBy(321, dpi);
    std::map<std::string, RECT> at;
    for (const Ui::Placed& p : window.arrange({width, height}, dpi)) {
        const Ui::Bounds& b = p.bounds;
        at[p.name] = {b.left, b.top, b.left + b.width, b.top + b.height};
    }
    return at;
}

}  // namespace Zorv::Testing::Win32
