// The baseline of the start-up benchmark: the smallest Qt Widgets program
// with one window of the main window's size, watched by the same first-paint
// probe as korekta-bloku-probe.

#include <QApplication>
#include <QWidget>

#include "ui/qt/FirstPaintProbe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.resize(434, 321);
    Zorv::Ui::Qt::watchFirstPaintFromEnvironment(&window);
    window.show();
    return QApplication::exec();
}
