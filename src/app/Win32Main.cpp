// korekta-bloku.exe: the window program on Windows, a GUI program with no
// console. Wires the Win32 backend, the process-wide wrapper and the
// start-up together; everything else lives in libraries. At exit the
// wrapper is destroyed (closeFM), then the configuration is saved, as
// Zorv::Wrapper::instance() arranged, and then the journal ends.

#include "app/Program.h"
#include "journal/Journal.h"
#include "platform/Platform.h"
#include "ui/win32/Win32Application.h"
#include "wrapper/Wrapper.h"

int main() {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    // First, so that it outlives the configuration and the wrapper.
    Zorv::Journal* journal = Zorv::Journal::forProcess("window");
    Zorv::Ui::Win32::Win32Application app;
    return Zorv::App::runProgram(app, [] { return Zorv::Wrapper::instance(); }, Zorv::App::kStyleName, journal);
}
