// korekta-bloku: the window program. Everything lives in libraries; see
// WindowMain.h for the start-up and what happens at exit.

#include "app/WindowMain.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    // Before any library is loaded by name.
    Zorv::Platform::restrictLibrarySearch();
    return Zorv::App::windowMain(argc, argv);
}
