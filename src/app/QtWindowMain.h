#pragma once
// The window program on Qt (Linux): korekta-bloku and its test-only twin
// korekta-bloku-probe both start here, so both take the same path.
// Win32WindowMain.cpp is the same on Windows.

#include <functional>

class QWidget;

namespace Zorv::App {

// `argc` and `argv` are main's. `mainWindowHook`, when set, is called with
// the main window before it is first shown. Returns the exit code.
int qtWindowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook = {});

}  // namespace Zorv::App
