#pragma once
// The window program's whole start-up on the Qt backend, shared by
// korekta-bloku and its test-only twin korekta-bloku-probe, so both take the
// same path: the Qt application, runProgram and the process-wide wrapper.
// At exit the wrapper is destroyed (closeFM), then the configuration is
// saved, as Zorv::Wrapper::instance() arranged, and then the journal ends.

#include <functional>

class QWidget;

namespace Zorv::App {

// `argc` and `argv` are main's. `mainWindowHook`, when set, is called with
// the main window before it is first shown. Returns the exit code.
int windowMain(int& argc, char** argv, std::function<void(QWidget*)> mainWindowHook = {});

}  // namespace Zorv::App
