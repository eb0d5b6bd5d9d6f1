// korekta-bloku: the window program. Wires the Qt backend, the process-wide
// wrapper and the start-up together; everything else lives in libraries.
// At exit the wrapper is destroyed (closeFM) and then the configuration is
// saved, as Zorv::Wrapper::instance() arranged.

#include "app/Program.h"
#include "ui/qt/QtBackend.h"
#include "wrapper/Wrapper.h"

int main(int argc, char** argv) {
    Zorv::Ui::Qt::QtApplication app(argc, argv);
    return Zorv::App::runProgram(app, [] { return Zorv::Wrapper::instance(); });
}
