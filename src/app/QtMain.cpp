// korekta-bloku: the window program on Qt (see QtWindowMain.h).

#include "app/QtWindowMain.h"

int main(int argc, char** argv) { return Zorv::App::qtWindowMain(argc, argv); }
