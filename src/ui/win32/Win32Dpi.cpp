/*
 * Answers questions of scale for windows, frames and fonts. dpiOf, outerSize and messageFont each
 * look up a newer user32 function once, keep the pointer in a static, and fall back to an older
 * call when it is absent or fails. systemDpi serves as dpiOf's fallback and as the base
 * messageFont scales from.
 */
#include "ui/win32/Win32Dpi.h"

#include "platform/windows/SystemFolder.h"
#include "ui/Layout.h"

namespace Zorv::Ui::Win32 {

namespace {

template <typename Fn>
Fn user32(const char* name) {
    return Platform::moduleFunction<Fn>(GetModuleHandleW(L"user32.dll"), name);
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

}  // namespace

int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ReleaseDC(nullptr, screen);
    // A zero or negative reading would spoil later scaling, so the design DPI stands in for it.
    return dpi > 0 ? dpi : kDesignDpi;
}

int dpiOf(HWND window) {
    static const auto forWindow = user32<GetDpiForWindowFn>("GetDpiForWindow");
    if (forWindow && window) {
        if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
    }
    return systemDpi();
}

SIZE outerSize(int width, int height, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjust = user32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (!adjust || !adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return {r.right - r.left, r.bottom - r.top};
}

LOGFONTW messageFont(int dpi) {
    static const auto forDpi = user32<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0, static_cast<UINT>(dpi))) {
        return metrics.lfMessageFont;
    }
    // The system DPI's font, scaled.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        LOGFONTW fallback{};
        // Eight points in pixels: at 96 DPI MulDiv(8, 96, 72) gives 11. The minus sign asks for a
        // character height, not a cell height.
        fallback.lfHeight = -MulDiv(8, dpi, 72);
        lstrcpynW(fallback.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
        return fallback;
    }
    // A height of -12 read at a system DPI of 96 becomes -18 for 144.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, systemDpi());
    return metrics.lfMessageFont;
}

}  // namespace Zorv::Ui::Win32
