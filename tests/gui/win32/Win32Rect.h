#pragma once
// RECTs in test expectations: compared, printed, made from the widget
// layer's bounds, and scaled from 96 DPI as Windows scales.

#include <windows.h>

#include <ostream>

#include "ui/Widgets.h"

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace Zorv::Testing::Win32 {

inline RECT rectOf(const Ui::Bounds& b) { return {b.left, b.top, b.left + b.width, b.top + b.height}; }

inline int scaledBy(int value, int dpi) { return MulDiv(value, dpi, 96); }

}  // namespace Zorv::Testing::Win32
