#include "ui/qt/QtStyles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QRegularExpression>

namespace Zorv::Ui::Qt {

QtStyle parseStyle(const QString& sheet) {
    QtStyle style;
    style.sheet = sheet;
    static const QRegularExpression nameLine(QStringLiteral("^\\s*(?:/\\*)?\\s*Name:\\s*(.*?)\\s*$"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression paletteLine(QStringLiteral("^\\s*Palette:\\s*(.*?)\\s*$"),
                                                QRegularExpression::MultilineOption);
    // Only the opening comment describes the style.
    QString head = sheet.left(sheet.indexOf(QStringLiteral("*/")));
    if (auto m = nameLine.match(head); m.hasMatch()) style.name = m.captured(1);
    if (auto m = paletteLine.match(head); m.hasMatch()) {
        QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
        for (const QString& entry : m.captured(1).split(QChar(' '), ::Qt::SkipEmptyParts)) {
            QStringList pair = entry.split(QChar('='));
            if (pair.size() != 2) continue;
            bool known = false;
            int role = roles.keyToValue(pair[0].toLatin1().constData(), &known);
            QColor colour = QColor::fromString(pair[1]);
            if (!known || !colour.isValid()) continue;
            style.palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
        }
    }
    return style;
}

std::vector<QtStyle> carriedStyles() {
    std::vector<QtStyle> styles;
    QDir folder(QStringLiteral(":/styles"));
    for (const QString& file : folder.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name)) {
        QFile f(folder.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QtStyle style = parseStyle(QString::fromUtf8(f.readAll()));
        if (!style.name.isEmpty()) styles.push_back(std::move(style));
    }
    return styles;
}

}  // namespace Zorv::Ui::Qt
