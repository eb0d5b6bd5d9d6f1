#pragma once
// Probes for the screenshot script, the start-up benchmark and the
// whole-program tests. Only test-only programs link them: they read settings
// from the environment, which no program we ship does. After `window` is
// first painted:
//   ZORV_UI_SCREENSHOT=<file>  grab the window into a PNG file, then quit;
//   ZORV_UI_FIRST_PAINT=1      print "first-paint-ns <steady clock ns>", quit.
// With neither set, nothing happens.

class QWidget;

namespace Zorv::Ui::Qt {

void watchFirstPaintFromEnvironment(QWidget* window);

}  // namespace Zorv::Ui::Qt
