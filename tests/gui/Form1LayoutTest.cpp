// The main window's layout as the in-memory backend received it: every
// control's kind, parent, position, size, tab order and texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Form1Fixture.h"
#include "UiPrinters.h"

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;

// Holds the window's layout against one table of controls. Each row is checked singly against the
// specification its control was declared with, and the whole table is compared with what arrange()
// returns at the drawn size. Further tests work out a resized window and check what belongs to the
// window itself: caption, font, sizes, hint and status bar panels.
struct ControlCase {
    const char* name;
    const char* parent;  // "" for the window
    // Left, top, width and height, in the units of the drawn design.
    Ui::Bounds bounds;
    // Counted afresh inside each parent: memo and Panel1 are 0 and 1 in the window, and Panel1's
    // own controls run from 0 to 7. The status bar has -1.
    int tabOrder;
    const char* caption;  // button caption or edit label
    const char* text;
    Ui::Dock dock;
};

// Row order counts, because the table is compared with arrange() element by element. The docked
// rows tile the client area of 434 by 321: 185 + 249 = 434 across and 302 + 19 = 321 down.
const ControlCase kControls[] = {
    {"memo", "", {185, 0, 249, 302}, 0, "", "", Ui::Dock::client},
    {"Panel1", "", {0, 0, 185, 302}, 1, "", "", Ui::Dock::left},
    {"btnFixErr", "Panel1", {24, 251, 121, 40}, 0, "Fix Error", "", Ui::Dock::none},
    {"btnGetErr", "Panel1", {24, 220, 121, 25}, 1, "Get Error", "", Ui::Dock::none},
    {"btnOpen", "Panel1", {24, 116, 121, 25}, 2, "Connect", "", Ui::Dock::none},
    {"edCode", "Panel1", {24, 191, 121, 21}, 3, "Error code", "", Ui::Dock::none},
    {"edIpAddress", "Panel1", {24, 40, 121, 21}, 4, "Ip address", "127.0.0.1", Ui::Dock::none},
    {"edPort", "Panel1", {96, 80, 49, 21}, 5, "Port", "30000", Ui::Dock::none},
    {"btnDisconnect", "Panel1", {24, 147, 121, 25}, 6, "Disconnect", "", Ui::Dock::none},
    {"btnFillDate", "Panel1", {144, 189, 35, 25}, 7, "Date", "", Ui::Dock::none},
    {"StatusBar", "", {0, 302, 434, 19}, -1, "", "", Ui::Dock::bottom},
};

class Form1LayoutTest : public Form1Fixture, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Form1LayoutTest, ControlIsPlacedAsDrawn) {
    const ControlCase& c = GetParam();
    const Ui::Memory::MemoryControl& control = window->control(c.name);
    const Ui::ControlSpec& layout = control.layout();
    // A control placed straight on the window has a null parent here, which the table writes as
    // "".
    EXPECT_EQ(control.parent() ? control.parent()->layout().name : "", c.parent);
    EXPECT_EQ(layout.bounds, c.bounds);
    EXPECT_EQ(layout.tabOrder, c.tabOrder);
    EXPECT_EQ(layout.caption, c.caption);
    EXPECT_EQ(layout.text, c.text);
    EXPECT_EQ(layout.dock, c.dock);
    // This and the next two lines tie a property to a single control, so each other row also
    // proves that the property is off there. The hint check is turned round: empty() must be true
    // for all names but edCode.
    EXPECT_EQ(layout.digitsOnly, std::string(c.name) == "edPort");
    EXPECT_EQ(layout.verticalScrollBar, std::string(c.name) == "memo");
    EXPECT_EQ(layout.hint.empty(), std::string(c.name) != "edCode");
}

INSTANTIATE_TEST_SUITE_P(Controls, Form1LayoutTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterised fixture has no parameter, so this test and the next must not
// call GetParam().
TEST_F(Form1LayoutTest, AtTheDrawnSizeTheDockedControlsFillTheirDrawnPlaces) {
    std::vector<Ui::Placed> drawn;
    for (const ControlCase& c : kControls) drawn.push_back({c.name, c.bounds});
    EXPECT_EQ(window->arrange({434, 321}), drawn);
}

// At 600 by 400 the status bar keeps its height of 19 and moves to 400 - 19 = 381. Panel1 keeps
// its width of 185 and grows to that height, and memo takes the remaining 600 - 185 = 415. A
// control without docking, such as btnFixErr, stays where it was drawn.
TEST_F(Form1LayoutTest, TheDockedControlsFollowAResize) {
    std::map<std::string, Ui::Bounds> at;
    for (const Ui::Placed& p : window->arrange({600, 400})) at[p.name] = p.bounds;
    EXPECT_EQ(at["memo"], (Ui::Bounds{185, 0, 415, 381}));
    EXPECT_EQ(at["Panel1"], (Ui::Bounds{0, 0, 185, 381}));
    EXPECT_EQ(at["StatusBar"], (Ui::Bounds{0, 381, 600, 19}));
    EXPECT_EQ(at["btnFixErr"], (Ui::Bounds{24, 251, 121, 40}));
}

using Form1WindowTest = Form1Fixture;

TEST_F(Form1WindowTest, ControlsAreDeclaredInLayoutOrder) {
    EXPECT_THAT(window->controlNames(),
                ElementsAre("memo", "Panel1", "btnFixErr", "btnGetErr", "btnOpen", "edCode",
                            "edIpAddress", "edPort", "btnDisconnect", "btnFillDate", "StatusBar"));
}

TEST_F(Form1WindowTest, WindowHasItsCaptionSizeFontAndIcon) {
    const Ui::FormSpec& layout = window->layout();
    EXPECT_EQ(layout.caption, " Korekta Bloku ZORV ");
    EXPECT_EQ(window->caption(), " Korekta Bloku ZORV ");
    EXPECT_EQ(layout.clientWidth, 434);
    EXPECT_EQ(layout.clientHeight, 321);
    EXPECT_EQ(layout.minOuterWidth, 450);
    EXPECT_EQ(layout.minOuterHeight, 360);
    EXPECT_TRUE(layout.centred);
    EXPECT_EQ(layout.fontFamily, "Tahoma");
    EXPECT_EQ(layout.fontPixelHeight, 11);
    EXPECT_EQ(layout.icon, "korekta-bloku");
}

TEST_F(Form1WindowTest, CodeFieldHintAsksForTheDateForm) {
    EXPECT_EQ(window->control("edCode").layout().hint,
              "V prípade potreby zadania dátumu zadajte v tvare DDMMYYYYhhmmss");
}

TEST_F(Form1WindowTest, StatusBarHasThreePanels) {
    const auto& panels = window->statusBar("StatusBar").panels();
    // The size has to be asserted first, since the lines below index the panels.
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].width, 70);
    EXPECT_EQ(panels[0].alignment, Ui::TextAlign::center);
    EXPECT_EQ(panels[0].text, "Ver. 1.0");
    EXPECT_EQ(panels[1].width, 250);
    EXPECT_EQ(panels[1].alignment, Ui::TextAlign::center);
    EXPECT_EQ(panels[1].text, "PPEKK Disconnected");
    EXPECT_EQ(panels[2].width, 100);
    EXPECT_EQ(panels[2].alignment, Ui::TextAlign::right);
    // The "+" repeats the space before it, so the text must end in one or more spaces.
    EXPECT_THAT(panels[2].text, ::testing::MatchesRegex("© 2021 Zorv +"));
}

}  // namespace
}  // namespace Zorv::Testing
