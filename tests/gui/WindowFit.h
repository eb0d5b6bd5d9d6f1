#pragma once
// Whether the window's texts fit their controls, for the backends that
// draw (Qt in QtWindowTest.cpp, Win32 in win32/Win32FitTest.cpp): each text
// of the window's own, measured in the font its control draws it in,
// against the part of the control it is drawn in, at a DPI. Nothing may be
// cut off or drawn over the control's edge, and no label may leave its
// panel or cover another control. The areas, in the control's client area:
//   a button      where its caption is drawn: on Qt the style's contents
//                 rectangle (inside its border and padding, where Qt clips
//                 the caption); on Win32, which draws it centred in the
//                 whole button, all of it but scaled(kButtonEdge) on every
//                 side, the frame it draws;
//   a status part its width but scaled(kPartEdge) on either side and its
//                 one-pixel separator on the right, its height but the
//                 pixel of its edge above and below (on Qt, within its
//                 contents rectangle too);
//   a label       all of it (it is sized to its text);
//   a log line    the memo's text area (its width without its scroll bar
//                 and its margins), on one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ui/Layout.h"

namespace Zorv::Testing {

inline constexpr int kButtonEdge = 2;
inline constexpr int kPartEdge = 2;

struct TextFit {
    std::string control;
    std::string text;
    Ui::Size measured;  // the text's width and line height
    Ui::Size area;      // where it is drawn
    int dpi = Ui::kDesignDpi;
    // The control is sized to its text (a label): it fits by making, and
    // is left out of the tightest cases shown.
    bool sizedToText = false;

    int slack() const { return std::min(area.width - measured.width, area.height - measured.height); }
};

inline std::string describe(const TextFit& f) {
    return f.control + " \"" + f.text + "\" " + std::to_string(f.measured.width) + "x" +
           std::to_string(f.measured.height) + " in " + std::to_string(f.area.width) + "x" +
           std::to_string(f.area.height) + " at " + std::to_string(f.dpi) + " dpi";
}

// Fails for each text that does not fit; prints the tightest `shown`, as
// `backend` measured them.
inline void expectEveryTextFits(const std::vector<TextFit>& fits, const std::string& backend, std::size_t shown = 4) {
    ASSERT_FALSE(fits.empty());
    for (const TextFit& f : fits) {
        EXPECT_LE(f.measured.width, f.area.width) << describe(f) << " (" << backend << ")";
        EXPECT_LE(f.measured.height, f.area.height) << describe(f) << " (" << backend << ")";
        EXPECT_GT(f.measured.width, 0) << describe(f) << ": nothing measured";
    }
    std::vector<TextFit> tightest;
    std::copy_if(fits.begin(), fits.end(), std::back_inserter(tightest), [](const TextFit& f) { return !f.sizedToText; });
    std::stable_sort(tightest.begin(), tightest.end(),
                     [](const TextFit& a, const TextFit& b) { return a.slack() < b.slack(); });
    tightest.resize(std::min(shown, tightest.size()));
    for (const TextFit& f : tightest) std::printf("fit (%s): %s\n", backend.c_str(), describe(f).c_str());
}

inline bool overlap(const Ui::Bounds& a, const Ui::Bounds& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Fails for each of `labels` (by name, in their panel's client area) that
// leaves `panel` (its client size) or covers any of `controls` beside it.
inline void expectLabelsClear(const std::map<std::string, Ui::Bounds>& labels,
                              const std::map<std::string, Ui::Bounds>& controls, Ui::Size panel, int dpi) {
    for (const auto& [name, label] : labels) {
        SCOPED_TRACE(name + " at " + std::to_string(dpi) + " dpi");
        EXPECT_GE(label.left, 0);
        EXPECT_GE(label.top, 0);
        EXPECT_LE(label.left + label.width, panel.width);
        EXPECT_LE(label.top + label.height, panel.height);
        for (const auto& [other, at] : controls) {
            if (other == name) continue;
            EXPECT_FALSE(overlap(label, at)) << "covers " << other;
        }
    }
}

}  // namespace Zorv::Testing
