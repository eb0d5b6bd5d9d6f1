#pragma once
// Per-monitor DPI on every Windows from 7 on. The functions that know a
// window's own DPI arrived with Windows 10 and are looked up at run time;
// older systems get the system DPI, which is then the DPI of every monitor.
// Layouts are drawn at 96 DPI and scaled by ui/Layout.h.

#include <windows.h>

namespace Zorv::Ui::Win32 {

int systemDpi();
// The DPI `window` is drawn at.
int dpiOf(HWND window);
// The outer size of a window with this style around a client area of
// `width` x `height`, at `dpi`.
SIZE outerSize(int width, int height, DWORD style, DWORD exStyle, int dpi);
// The system's message font, sized for `dpi`.
LOGFONTW messageFont(int dpi);

}  // namespace Zorv::Ui::Win32
