// korekta-bloku-probe: korekta-bloku with the first-paint probes of
// FirstPaintProbe.h, for the screenshot script, the start-up benchmark and
// the whole-program tests. Built for them only and never shipped: it reads
// settings from the environment.

#include "app/QtWindowMain.h"
#include "ui/qt/FirstPaintProbe.h"

int main(int argc, char** argv) {
    return Zorv::App::qtWindowMain(argc, argv, Zorv::Ui::Qt::watchFirstPaintFromEnvironment);
}
