#pragma once
// Styles carried by the executable: Qt style sheets under the resource
// folder :/styles, read into looks (see ui/Look.h). Qt applies a sheet
// itself; the palette its opening comment gives goes to QPalette.

#include <QPalette>
#include <vector>

#include "ui/Look.h"

namespace Zorv::Ui::Qt {

// Every style under :/styles that has a name, in file-name order.
std::vector<Look> carriedStyles();
// The look's palette line as a QPalette; roles Qt does not know are left
// out.
QPalette paletteOf(const Look& look);

}  // namespace Zorv::Ui::Qt
