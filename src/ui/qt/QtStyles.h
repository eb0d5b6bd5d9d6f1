#pragma once
// Styles carried by the executable: Qt style sheets under the resource
// folder :/styles, each opening with a comment that names it and gives the
// palette the sheet leaves to Qt:
//   /* Name: Onyx Blue
//      Palette: Window=#1b2738 WindowText=#e4ebf5 ...
//   */
// Palette roles are QPalette::ColorRole names; unknown ones are ignored.

#include <QPalette>
#include <QString>
#include <vector>

namespace Zorv::Ui::Qt {

struct QtStyle {
    QString name;
    QString sheet;
    QPalette palette;
};

// Parses one style sheet; a sheet with no Name line gives an empty name.
QtStyle parseStyle(const QString& sheet);
// Every style under :/styles, in file-name order.
std::vector<QtStyle> carriedStyles();

}  // namespace Zorv::Ui::Qt
