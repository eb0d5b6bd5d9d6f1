// The baseline of the start-up benchmark: the smallest Qt Widgets program
// with one window of the main window's size, watched by the same first-paint
// hook as korekta-bloku.

#include <QApplication>
#include <QWidget>

#include "ui/qt/QtBackend.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.resize(434, 321);
    Zorv::Ui::Qt::installToolHooks(&window);
    window.show();
    return QApplication::exec();
}
