/*
 * Reads the style sheets among the program's resources into looks and turns a look's colours into
 * a palette; a file or role that cannot be read or recognised is skipped, and the rest still
 * count.
 */
#include "ui/qt/QtStyles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QMetaEnum>

namespace Zorv::Ui::Qt {

std::vector<Look> carriedStyles() {
    std::vector<Look> styles;
    QDir folder(QStringLiteral(":/styles"));
    for (const QString& file : folder.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name)) {
        QFile f(folder.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        if (auto look = parseLook(f.readAll().toStdString())) styles.push_back(std::move(*look));
    }
    return styles;
}

QPalette paletteOf(const Look& look) {
    QPalette palette;
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto& [name, colour] : look.palette) {
        bool known = false;
        const int role = roles.keyToValue(name.c_str(), &known);
        if (!known) continue;
        // Given no colour group, setColor sets the role for active, inactive and disabled widgets
        // alike.
        palette.setColor(static_cast<QPalette::ColorRole>(role), QColor(colour.red, colour.green, colour.blue));
    }
    return palette;
}

}  // namespace Zorv::Ui::Qt
