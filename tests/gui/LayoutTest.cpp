// Where the layout puts controls: scaling to a DPI, docking on the form,
// labels above their edits and the status bar's parts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiPrinters.h"
#include "ui/Layout.h"

namespace Zorv::Ui {
namespace {

using ::testing::ElementsAre;

// Fixed inputs go through the layout arithmetic, and the resulting pixel rectangles, sizes and
// edges are compared exactly. Scaling is checked first because the other expectations build on its
// rounding: a design value counts at 96 DPI and is multiplied by dpi / 96. The docking cases share
// one form built by dockedForm, while the stacking, client size, label and status part tests set
// up their own input. No window is opened; Layout and the free functions work on plain structs.
struct ScaleCase {
    int value;
    int dpi;
    int scaled;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, RoundsToTheNearestPixelAHalfAwayFromZero) {
    EXPECT_EQ(scaled(GetParam().value, GetParam().dpi), GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(Values, ScaleTest,
                         ::testing::Values(ScaleCase{100, 96, 100}, ScaleCase{0, 144, 0}, ScaleCase{1, 144, 2},
                                           ScaleCase{19, 144, 29}, ScaleCase{185, 144, 278},
                                           ScaleCase{2, 120, 3}, ScaleCase{3, 120, 4}, ScaleCase{5, 120, 6},
                                           ScaleCase{321, 120, 401}, ScaleCase{-3, 144, -5},
                                           ScaleCase{-1, 120, -1}, ScaleCase{40, 72, 30}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Sets only what the layout tests look at; the other members of the spec keep their defaults.
ControlSpec controlSpec(const char* name, Bounds bounds, Dock dock = Dock::none) {
    ControlSpec s;
    s.name = name;
    s.bounds = bounds;
    s.dock = dock;
    return s;
}

// A bar at the bottom, a panel on the left, a memo in the rest, a control
// on the form that does not dock, and one on the panel whose dock does not
// count there.
Layout dockedForm() {
    Layout layout;
    // The memo goes in before the bar and the panel although it fills what they leave, so the
    // expected places also prove that a client control does not claim its room early.
    layout.add(controlSpec("memo", {1, 1, 1, 1}, Dock::client), true);
    layout.add(controlSpec("panel", {0, 0, 50, 1}, Dock::left), true);
    layout.add(controlSpec("free", {5, 6, 7, 8}), true);
    // The false marks a control that is not directly on the form. Its client dock is then ignored
    // and its bounds are only scaled, as for a control without a dock.
    layout.add(controlSpec("onPanel", {1, 2, 3, 4}, Dock::client), false);
    layout.add(controlSpec("bar", {0, 0, 1, 20}, Dock::bottom), true);
    return layout;
}

struct DockCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* name;
    Size client;
    int dpi;
    // In the order the controls were added, not the order in which docking hands out the room.
    std::vector<Placed> placed;
};

class DockTest : public ::testing::TestWithParam<DockCase> {};

TEST_P(DockTest, DockedControlsShareTheClientAreaAndTheOthersKeepTheirPlace) {
    const DockCase& c = GetParam();
    // The bottom bar takes its height across the full width first, the left panel then takes its
    // width from what remains, and the memo gets the rest. At 144 DPI in 300 by 150 the bar is 30
    // high at y 120, the panel 75 wide and 120 high, and the memo 225 wide from x 75. In 40 by 10
    // the bar keeps its height of 20 and so starts at y -10.
    EXPECT_EQ(dockedForm().arrange(c.client, c.dpi), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DockTest,
    ::testing::Values(DockCase{"Drawn",
                               {200, 100},
                               96,
                               {{"memo", {50, 0, 150, 80}},
                                {"panel", {0, 0, 50, 80}},
                                {"free", {5, 6, 7, 8}},
                                {"onPanel", {1, 2, 3, 4}},
                                {"bar", {0, 80, 200, 20}}}},
                      DockCase{"At144Dpi",
                               {300, 150},
                               144,
                               {{"memo", {75, 0, 225, 120}},
                                {"panel", {0, 0, 75, 120}},
                                {"free", {8, 9, 11, 12}},
                                {"onPanel", {2, 3, 5, 6}},
                                {"bar", {0, 120, 300, 30}}}},
                      // Too small for the docked ones: nothing has a size
                      // below zero.
                      DockCase{"TooSmall",
                               {40, 10},
                               96,
                               {{"memo", {50, 0, 0, 0}},
                                {"panel", {0, 0, 50, 0}},
                                {"free", {5, 6, 7, 8}},
                                {"onPanel", {1, 2, 3, 4}},
                                {"bar", {0, -10, 40, 20}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bottom controls are served before left ones even when added in turns: bottom1 starts at 50 - 5 =
// 45 and bottom2 at 45 - 7 = 38, so both left controls are 38 high, including left1, which was
// added first. The rest starts at 10 + 20 = 30.
TEST(LayoutTest, BottomOnesStackUpwardsAndLeftOnesSideBySideInTheOrderAdded) {
    Layout layout;
    layout.add(controlSpec("left1", {0, 0, 10, 0}, Dock::left), true);
    layout.add(controlSpec("bottom1", {0, 0, 0, 5}, Dock::bottom), true);
    layout.add(controlSpec("left2", {0, 0, 20, 0}, Dock::left), true);
    layout.add(controlSpec("bottom2", {0, 0, 0, 7}, Dock::bottom), true);
    layout.add(controlSpec("rest", {0, 0, 0, 0}, Dock::client), true);
    EXPECT_THAT(layout.arrange({100, 50}, 96),
                ElementsAre(Placed{"left1", {0, 0, 10, 38}}, Placed{"bottom1", {0, 45, 100, 5}},
                            Placed{"left2", {10, 0, 20, 38}}, Placed{"bottom2", {0, 38, 100, 7}},
                            Placed{"rest", {30, 0, 70, 38}}));
}

TEST(LayoutTest, NothingAddedPlacesNothing) { EXPECT_TRUE(Layout().arrange({100, 50}, 96).empty()); }

// The assumed frame is 16 wide and 39 high: 450 - 434 and 360 - 321. At 120 DPI the smallest
// client size is 542.5 by 401.25, rounded to 543 by 401.
TEST(LayoutTest, TheClientAreaAsDrawnAndTheSmallestLeaveTheAssumedFrameOut) {
    FormSpec form;
    form.clientWidth = 434;
    form.clientHeight = 321;
    form.minOuterWidth = 450;
    form.minOuterHeight = 360;
    const Layout layout(form);
    EXPECT_EQ(layout.clientSize(96), (Size{434, 321}));
    EXPECT_EQ(layout.clientSize(144), (Size{651, 482}));
    EXPECT_EQ(layout.smallestClientSize(96), (Size{434, 321}));
    EXPECT_EQ(layout.smallestClientSize(120), (Size{543, 401}));

    // An outer minimum smaller than the frame would leave -6 by -39, which must be cut to zero.
    form.minOuterWidth = 10;
    form.minOuterHeight = 0;
    EXPECT_EQ(Layout(form).smallestClientSize(96), (Size{0, 0}));
}

struct LabelCase {
    Bounds edit;  // where the edit sits, at the DPI
    // The text as measured at the DPI; its size goes into the label unscaled.
    Size text;
    int dpi;
    Bounds label;
};

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

// Only the gap of three is scaled here. At 144 DPI it is 4.5, rounded to 5, so the top is 287 - 5
// - 20 = 262. The last case, 5 - 3 - 13 = -11, shows that a label may start above the client area.
TEST_P(LabelTest, SitsAtTheEditsLeftThreeScaledPixelsAboveIt) {
    EXPECT_EQ(labelBounds(GetParam().edit, GetParam().text, GetParam().dpi), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Dpis, LabelTest,
                         ::testing::Values(LabelCase{{24, 191, 121, 21}, {50, 13}, 96, {24, 175, 50, 13}},
                                           LabelCase{{36, 287, 182, 32}, {75, 20}, 144, {36, 262, 75, 20}},
                                           LabelCase{{0, 5, 10, 10}, {8, 13}, 96, {0, -11, 8, 13}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(StatusPartEdgesTest, EachPartEndsWhereTheWidthsSoFarEndScaled) {
    const std::vector<StatusPanelSpec> panels = {{70, TextAlign::center, ""},
                                                 {250, TextAlign::center, ""},
                                                 {100, TextAlign::right, ""}};
    EXPECT_THAT(statusPartEdges(panels, 96), ElementsAre(70, 320, 420));
    EXPECT_THAT(statusPartEdges(panels, 144), ElementsAre(105, 480, 630));
    // Scaled at the edges, not part by part: 87.5 and 312.5 would round
    // to 88 and 313 and end at 526.
    EXPECT_THAT(statusPartEdges(panels, 120), ElementsAre(88, 400, 525));
    // No panels means no edges, not a single edge at zero.
    EXPECT_TRUE(statusPartEdges({}, 96).empty());
}

}  // namespace
}  // namespace Zorv::Ui
