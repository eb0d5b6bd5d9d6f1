// korekta-bloku.exe: the window program on Windows, a GUI program with no
// console; QtWindowMain.cpp is the same on Qt.

#include "app/Program.h"
#include "platform/Platform.h"
#include "process/ProcessObjects.h"
#include "ui/win32/Win32Application.h"

int main() {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    Zorv::ProcessObjects process("window");
    Zorv::Ui::Win32::Win32Application app;
    return Zorv::App::runProgram(app, process);
}
