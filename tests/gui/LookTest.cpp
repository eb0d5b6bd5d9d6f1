// Reading a style sheet into a look: its name and palette line, the
// colours of its rules, and what falls back to the palette and to the
// caller's colours.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "UiPrinters.h"
#include "ui/Look.h"

namespace Zorv::Ui {

namespace {

// A value-initialised colour has all channels at zero, which is what a role comes out as when
// neither the sheet nor the caller gives it.
constexpr Colour kBlack{};

// One number in all three channels, so a failed comparison shows at once which role or rule the
// colour came from. The value must fit a byte.
Colour grey(int v) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}; }

// The caller's colours: every role a grey of its own.
const Palette kFallback = {
    {"Window", grey(1)}, {"WindowText", grey(2)}, {"Base", grey(3)},      {"Text", grey(4)},
    {"Button", grey(5)}, {"ButtonText", grey(6)}, {"Mid", grey(7)},       {"Highlight", grey(8)},
    {"ToolTipBase", grey(9)}, {"ToolTipText", grey(10)},
};

// A missing look is recorded as a failure without ending the test, and an empty Look is handed
// back so that the caller's checks can go on without reading an empty optional.
Look parsed(const std::string& sheet, const Palette& fallback = kFallback) {
    std::optional<Look> look = parseLook(sheet, fallback);
    if (!look) ADD_FAILURE() << "no look in " << sheet;
    return look.value_or(Look{});
}

// Covers an empty sheet, one with no comment, a comment without a name, a name of blanks only and
// a name that comes in the second comment. Only the first comment counts.
TEST(LookTest, ASheetWithoutANameInItsOpeningCommentIsNoLook) {
    for (const char* sheet : {"", "QWidget { color: #ffffff; }", "/* Palette: Window=#000000 */",
                              "/* Name:   \n*/", "/* A look */ /* Name: Late */"}) {
        EXPECT_FALSE(parseLook(sheet).has_value()) << sheet;
    }
}

// The carriage return before the line break is trimmed along with the blanks, so sheets with
// Windows line ends give the same name. The sheet itself is kept unchanged, comment included.
TEST(LookTest, TheNameIsTheRestOfItsLineTrimmed) {
    const std::string sheet = "/* Name:  Onyx Blue \r\n   Palette: Window=#010203\n*/\nQWidget {}";
    const Look look = parsed(sheet);
    EXPECT_EQ(look.name, "Onyx Blue");
    EXPECT_EQ(look.sheet, sheet);
}

// The sheet has a name and no rules, so each value here shows which role stands behind it: borders
// come from Mid, focus borders from Highlight, and labels share WindowText with the window's text.
TEST(LookTest, WhatNoRuleGivesComesFromTheCallersColours) {
    const Look look = parsed("/* Name: Plain */");
    EXPECT_TRUE(look.palette.empty());
    EXPECT_EQ(look.window, grey(1));
    EXPECT_EQ(look.text, grey(2));
    EXPECT_EQ(look.label, grey(2));
    for (const FieldLook& field : {look.edit, look.memo}) {
        EXPECT_EQ(field.base, grey(3));
        EXPECT_EQ(field.text, grey(4));
        EXPECT_EQ(field.border, grey(7));
        EXPECT_EQ(field.focusBorder, grey(8));
    }
    // With no rules for the states, all four buttons look alike, and a flat colour fills both ends
    // of the gradient.
    for (const ButtonLook& button : {look.button, look.buttonHover, look.buttonPressed, look.buttonDisabled}) {
        EXPECT_EQ(button.top, grey(5));
        EXPECT_EQ(button.bottom, grey(5));
        EXPECT_EQ(button.text, grey(6));
        EXPECT_EQ(button.border, grey(7));
    }
    EXPECT_EQ(look.buttonFocusBorder, grey(8));
    EXPECT_EQ(look.buttonRadius, 0);
    EXPECT_EQ(look.toolTipBase, grey(9));
    EXPECT_EQ(look.toolTipText, grey(10));
    EXPECT_TRUE(look.frames.empty());
    // Asking for a frame that the sheet does not name is allowed and gives one made of the
    // window's colours, with Mid for its border and separator.
    const FrameLook& frame = look.frame("Panel1");
    EXPECT_EQ(frame.background, grey(1));
    EXPECT_EQ(frame.border, grey(7));
    EXPECT_EQ(frame.text, grey(2));
    EXPECT_EQ(frame.separator, grey(7));
}

TEST(LookTest, ThePaletteLineGoesBeforeTheCallersColoursAndARoleNeitherGivesIsBlack) {
    // Entries that are not a role with six hex digits are dropped one by one without losing the
    // rest: Junk has no value, red is no hex colour and #12 is too short. The empty fallback
    // replaces kFallback, so Base ends up black.
    const Look look = parsed("/* Name: P\n   Palette: Window=#102030 Mid=#0a0B0c Junk Text=red Base=#12\n*/", {});
    EXPECT_EQ(look.palette, (Palette{{"Window", {0x10, 0x20, 0x30}}, {"Mid", {0x0a, 0x0b, 0x0c}}}));
    EXPECT_EQ(look.window, (Colour{0x10, 0x20, 0x30}));
    EXPECT_EQ(look.edit.border, (Colour{0x0a, 0x0b, 0x0c}));
    EXPECT_EQ(look.edit.base, kBlack);
    EXPECT_EQ(look.toolTipText, kBlack);
}

// Rules are merged property by property. The second QWidget rule replaces the text colour but
// leaves the background at 0x11, and the later QPlainTextEdit rule changes the memo's base while
// its border stays 0x55 from the shared list. Property names match in any case, and the last
// declaration needs no semicolon.
TEST(LookTest, LaterRulesWinAndSelectorListsCommentsAndBlanksAreRead) {
    const Look look = parsed(R"(/* Name: Rules */
QWidget { background-color: #111111; COLOR: #222222 }
QLineEdit,
  QPlainTextEdit /* both */ { background-color: #333333; color: #444444; border: 1px solid #555555; }
QLineEdit:focus, QPlainTextEdit:focus { border-color: #666666; }
QPlainTextEdit { background-color: #777777 }
QLabel { color: nothing }
QWidget { color: #888888; }
)");
    EXPECT_EQ(look.window, grey(0x11));
    EXPECT_EQ(look.text, grey(0x88));
    // The label follows the final text colour, 0x88, although its own rule stands before the one
    // that sets it.
    EXPECT_EQ(look.label, grey(0x88));  // a value without a colour passes
    EXPECT_EQ(look.edit.base, grey(0x33));
    EXPECT_EQ(look.edit.text, grey(0x44));
    EXPECT_EQ(look.edit.border, grey(0x55));
    EXPECT_EQ(look.edit.focusBorder, grey(0x66));
    EXPECT_EQ(look.memo.base, grey(0x77));
    EXPECT_EQ(look.memo.border, grey(0x55));
    EXPECT_EQ(look.memo.focusBorder, grey(0x66));
}

// A gradient is reduced to its first and last stops, so the middle #151515 is dropped. Each state
// starts from the normal button and changes only what its rule names.
TEST(LookTest, ButtonsTakeGradientsTheirStatesAndTheirRadius) {
    const Look look = parsed(R"(/* Name: Buttons */
QPushButton {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #101010, stop:0.5 #151515, stop:1 #202020);
    color: #303030; border: 1px solid #404040; border-radius: 3px;
}
QPushButton:hover { background-color: #505050; border-color: #606060; }
QPushButton:focus { border-color: #707070; }
QPushButton:disabled { color: #808080; }
)");
    EXPECT_EQ(look.button.top, grey(0x10));
    EXPECT_EQ(look.button.bottom, grey(0x20));
    EXPECT_EQ(look.button.text, grey(0x30));
    EXPECT_EQ(look.button.border, grey(0x40));
    EXPECT_EQ(look.buttonRadius, 3);
    EXPECT_EQ(look.buttonHover.top, grey(0x50));
    EXPECT_EQ(look.buttonHover.bottom, grey(0x50));
    EXPECT_EQ(look.buttonHover.text, grey(0x30));
    EXPECT_EQ(look.buttonHover.border, grey(0x60));
    // A button pressed with the mouse is hovered too.
    EXPECT_EQ(look.buttonPressed.top, grey(0x50));
    EXPECT_EQ(look.buttonPressed.border, grey(0x60));
    // Disabled builds on the normal button and not on the hovered one, so its top is 0x10 rather
    // than 0x50.
    EXPECT_EQ(look.buttonDisabled.top, grey(0x10));
    EXPECT_EQ(look.buttonDisabled.text, grey(0x80));
    EXPECT_EQ(look.buttonFocusBorder, grey(0x70));

    // A negative radius counts as none.
    EXPECT_EQ(parsed("/* Name: N */ QPushButton { border-radius: -2px }").buttonRadius, 0);
}

TEST(LookTest, FramesAreFoundByTheControlsName) {
    const Look look = parsed(R"(/* Name: Frames */
QLabel { color: #010101 }
QFrame#Panel1 { background-color: #101010; border: 1px solid #202020; }
QFrame#StatusBar { background-color: #303030; border-top: 1px solid #404040; }
QFrame#StatusBar   QLabel { color: #505050; border: none; border-right: 1px solid #606060; }
QToolTip { background-color: #707070; color: #808080; }
)");
    // The rule for labels inside StatusBar adds to that bar's frame and does not make a third one.
    EXPECT_EQ(look.frames.size(), 2u);
    const FrameLook& panel = look.frame("Panel1");
    EXPECT_EQ(panel.background, grey(0x10));
    EXPECT_EQ(panel.border, grey(0x20));
    EXPECT_EQ(panel.text, grey(0x01));
    // Without a rule for labels inside the panel, the separator takes the panel's border and the
    // text takes the general label colour.
    EXPECT_EQ(panel.separator, grey(0x20));
    const FrameLook& bar = look.frame("StatusBar");
    EXPECT_EQ(bar.background, grey(0x30));
    EXPECT_EQ(bar.border, grey(0x40));
    EXPECT_EQ(bar.text, grey(0x50));
    // The border: none before it carries no colour, so border-right supplies the separator. For
    // the bar's own border, border-top is enough.
    EXPECT_EQ(bar.separator, grey(0x60));
    // Names are matched with their case, so this gets the default frame: the window's background,
    // but the text of the QLabel rule.
    const FrameLook& other = look.frame("statusbar");
    EXPECT_EQ(other.background, grey(1));
    EXPECT_EQ(other.text, grey(0x01));
    EXPECT_EQ(look.toolTipBase, grey(0x70));
    EXPECT_EQ(look.toolTipText, grey(0x80));
}

// Each cast keeps the low eight bits of the shifted value: 0x1b2738 gives 0x1b, 0x27 and 0x38.
Colour hex(std::uint32_t rgb) {
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
}

// A desktop's palette: its window, fields and buttons, each with its text.
Palette desktop(std::uint32_t window, std::uint32_t windowText, std::uint32_t base, std::uint32_t text,
                std::uint32_t button, std::uint32_t buttonText) {
    return {{"Window", hex(window)}, {"WindowText", hex(windowText)}, {"Base", hex(base)},
            {"Text", hex(text)},     {"Button", hex(button)},         {"ButtonText", hex(buttonText)}};
}

// Two things must hold together: the window is black or white, or very near it, and the window,
// field and button pairs each contrast strongly. The last cases break one pair at a time: 0x999999
// on 0x808080 fails by its buttons alone, and 0xaaaaaa on white by its fields alone. An empty
// palette is not high contrast.
TEST(LookTest, AHighContrastPaletteIsTold) {
    struct Case {
        const char* name;
        Palette palette;
        bool high;
    };
    const Case cases[] = {
        {"white on black", desktop(0x000000, 0xffffff, 0x000000, 0xffffff, 0x000000, 0xffffff), true},
        {"black on white", desktop(0xffffff, 0x000000, 0xffffff, 0x000000, 0xffffff, 0x000000), true},
        {"yellow and cyan on black", desktop(0x000000, 0xffff00, 0x000000, 0x00ffff, 0x000000, 0xffffff), true},
        {"nearly black window", desktop(0x050505, 0xffffff, 0x000000, 0xffffff, 0x000000, 0xffffff), true},
        // Ordinary desktops: their windows are greys.
        {"light grey", desktop(0xefefef, 0x000000, 0xffffff, 0x000000, 0xefefef, 0x000000), false},
        {"dark grey", desktop(0x353535, 0xeeeeec, 0x2d2d2d, 0xeeeeec, 0x353535, 0xeeeeec), false},
        {"Onyx Blue", desktop(0x1b2738, 0xdfe7f2, 0x111b28, 0xe6edf7, 0x263a56, 0xe6edf7), false},
        // A pure window whose parts are not all of high contrast.
        {"grey buttons", desktop(0x000000, 0xffffff, 0x000000, 0xffffff, 0x808080, 0x999999), false},
        {"dim fields", desktop(0xffffff, 0x000000, 0xffffff, 0xaaaaaa, 0xffffff, 0x000000), false},
        {"no palette", {}, false},
    };
    // The name goes into the message because all cases run in one test.
    for (const Case& c : cases) EXPECT_EQ(isHighContrast(c.palette), c.high) << c.name;
}

}  // namespace
}  // namespace Zorv::Ui
