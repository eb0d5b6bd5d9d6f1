// The baselines of the start-up benchmark, watched by the same first-paint
// probe as korekta-bloku-probe:
//   gui_baseline          one empty window of the main window's size: what
//                         any Qt Widgets window costs (no font is loaded);
//   gui_baseline --texts  the main window's texts in its font (Tahoma,
//                         11 px), in Qt's own widgets where the window has
//                         its controls, and nothing of ours: no style sheet,
//                         no configuration, no library, no journal. The
//                         window's ratio to it is our own code's cost.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstring>

#include "Version.h"
#include "ui/qt/FirstPaintProbe.h"

namespace {

struct Place {
    int x, y, width, height;
};

template <typename Widget>
Widget* place(QWidget& window, Widget* widget, Place at) {
    widget->setParent(&window);
    widget->setGeometry(at.x, at.y, at.width, at.height);
    return widget;
}

// A field and its label above it, as the window lays them out.
void labeledField(QWidget& window, const char* label, const char* text, Place at) {
    place(window, new QLabel(QString::fromUtf8(label)), {at.x, at.y - 16, at.width, 14});
    place(window, new QLineEdit(QString::fromUtf8(text)), at);
}

// The window's texts where the window shows them: the memo, the panel's
// buttons and fields, the status bar's three panels.
void showTheWindowsTexts(QWidget& window) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral(" Korekta Bloku ZORV "));
    place(window, new QPlainTextEdit(QStringLiteral("Closed")), {185, 0, 249, 302});
    place(window, new QPushButton(QStringLiteral("Fix Error")), {24, 251, 121, 40});
    place(window, new QPushButton(QStringLiteral("Get Error")), {24, 220, 121, 25});
    place(window, new QPushButton(QStringLiteral("Connect")), {24, 116, 121, 25});
    labeledField(window, "Error code", "", {24, 191, 121, 21});
    labeledField(window, "Ip address", "127.0.0.1", {24, 40, 121, 21});
    labeledField(window, "Port", "30000", {96, 80, 49, 21});
    place(window, new QPushButton(QStringLiteral("Disconnect")), {24, 147, 121, 25});
    place(window, new QPushButton(QStringLiteral("Date")), {144, 189, 35, 25});
    place(window, new QLabel(QStringLiteral("Ver. " ZORV_VERSION)), {0, 302, 70, 19});
    place(window, new QLabel(QStringLiteral("PPEKK Disconnected")), {70, 302, 250, 19});
    place(window, new QLabel(QString::fromUtf8("\xC2\xA9 2021 Zorv    ")), {320, 302, 114, 19});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(434, 321);
    if (argc > 1 && std::strcmp(argv[1], "--texts") == 0) {
        showTheWindowsTexts(window);
    } else {
        window.setWindowTitle(QStringLiteral("baseline"));
    }
    Zorv::Ui::Qt::watchFirstPaintFromEnvironment(&window);
    window.show();
    return QApplication::exec();
}
