// korekta-bloku: the window program. Everything lives in libraries; see
// WindowMain.h for the start-up and what happens at exit.

#include "app/WindowMain.h"

int main(int argc, char** argv) { return Zorv::App::windowMain(argc, argv); }
