// korekta-bloku.exe: the window program on Windows, a GUI program with no
// console. Wires the Win32 backend, the process-wide wrapper and the
// start-up together; everything else lives in libraries. At exit the
// wrapper is destroyed (closeFM) and then the configuration is saved, as
// Zorv::Wrapper::instance() arranged.

#include "app/Program.h"
#include "ui/win32/Win32Application.h"
#include "wrapper/Wrapper.h"

int main() {
    Zorv::Ui::Win32::Win32Application app;
    return Zorv::App::runProgram(app, [] { return Zorv::Wrapper::instance(); });
}
