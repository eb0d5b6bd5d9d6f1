// Looks on the Win32 backend: the system's own until a style is chosen,
// "Onyx Blue" from the executable's resources (found regardless of case,
// drawn in the Qt sheet's colours, also on a window that is already open),
// the system's colours in its place under high contrast or when asked for,
// and the box for a missing style, after which the window still opens.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "support/WrapperFixture.h"
#include "ui/win32/Win32Application.h"
#include "ui/Look.h"

namespace Zorv::Testing::Win32 {
namespace {

using ::testing::ElementsAre;
using Ui::Win32::Win32Application;

// Each colour channel of `c` lies between those of `a` and `b`.
bool between(COLORREF c, COLORREF a, COLORREF b) {
    // Takes the two ends in either order, both included, so a caller need not know which colour is
    // the lighter in a channel.
    auto in = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return in(GetRValue(c), GetRValue(a), GetRValue(b)) && in(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(c), GetBValue(a), GetBValue(b));
}

// The form is made by open(), not by the constructor, so that a test can choose the style, the
// contrast or the option before there is a window, or after.
class Win32LookTest : public WrapperFixture {
protected:
    void open() {
        form = std::make_unique<App::TForm1>(app, wrapper.get());
        app.show(form->form());

        // Lets the window's waiting messages run, its first painting among them, before a test
        // reads pixels or styles.
        app.processMessages();
    }
    // Closes the form first, while the application is still there to handle the messages this
    // leaves. The members' own destruction would drop the form too, but with no messages processed
    // after it.
    ~Win32LookTest() override {
        form.reset();
        app.processMessages();
    }
    // Needs open() first: there is no form before it.
    HWND handle(const std::string& name) { return Win32Application::handleOf(form->form(), name); }
    // Half the control's height at its present size. Buttons are sampled here, clear of their top
    // and bottom edges.
    int midHeight(const std::string& name) {
        RECT r;
        GetClientRect(handle(name), &r);
        return r.bottom / 2;
    }

    Win32Application app;
    std::unique_ptr<App::TForm1> form;
};

TEST_F(Win32LookTest, TheSystemsLookUntilAStyleIsChosen) {
    open();
    EXPECT_EQ(app.look(), nullptr);
    EXPECT_EQ(pixelAt(handle("Panel1"), 10, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixelAt(handle("edCode"), 3, 3), GetSysColor(COLOR_WINDOW));
    // The button kind is a number in the low bits, not a flag, and BS_PUSHBUTTON is 0, so the bits
    // are masked out and compared.
    EXPECT_EQ(GetWindowLongPtrW(handle("btnOpen"), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

class Win32OnyxBlueTest : public Win32LookTest, public ::testing::WithParamInterface<bool> {};

// Both orders must end in the same pixels: a style chosen first and used as the window is made,
// and one chosen later that has to reach controls already there.
TEST_P(Win32OnyxBlueTest, IsFoundRegardlessOfCaseAndDrawsTheSheetsColours) {
    const bool windowAlreadyOpen = GetParam();
    if (windowAlreadyOpen) open();
    ASSERT_TRUE(app.trySetStyle("ONYX blue"));
    ASSERT_NE(app.look(), nullptr);
    // The name comes back as the style itself spells it, not as the caller typed it.
    EXPECT_EQ(app.look()->name, "Onyx Blue");
    if (!windowAlreadyOpen) open();

    // The colours of onyxblue.qss.
    EXPECT_EQ(pixelAt(handle("Panel1"), 10, 10), RGB(0x1f, 0x2e, 0x44));
    // Column 0 is the panel's border, which has a colour other than the face read at 10, 10.
    EXPECT_EQ(pixelAt(handle("Panel1"), 0, 10), RGB(0x2f, 0x46, 0x66));
    EXPECT_EQ(pixelAt(handle("edCode"), 3, 3), RGB(0x11, 0x1b, 0x28));
    EXPECT_EQ(pixelAt(handle("memo"), 100, 200), RGB(0x11, 0x1b, 0x28));
    EXPECT_EQ(pixelAt(handle("StatusBar"), 3, 10), RGB(0x14, 0x20, 0x2f));
    EXPECT_EQ(pixelAt(handle("StatusBar"), 200, 0), RGB(0x2f, 0x46, 0x66));
    const COLORREF face = pixelAt(handle("btnOpen"), 3, midHeight("btnOpen"));
    // The face runs between two colours, so a range is held instead of one value: red from 0x22 to
    // 0x2f, green from 0x38 to 0x4a, blue from 0x5a to 0x70.
    EXPECT_TRUE(between(face, RGB(0x2f, 0x4a, 0x70), RGB(0x22, 0x38, 0x5a))) << std::hex << face;
    EXPECT_EQ(pixelAt(handle("btnOpen"), 0, midHeight("btnOpen")), RGB(0x3d, 0x5f, 0x8f));
    EXPECT_EQ(pixelAt(handle("btnDisconnect"), 3, midHeight("btnDisconnect")), RGB(0x1d, 0x2a, 0x3d));
    // The buttons still click.
    SendMessageW(handle("btnOpen"), BM_CLICK, 0, 0);
    EXPECT_TRUE(wrapper->isConnected());
}

INSTANTIATE_TEST_SUITE_P(Window, Win32OnyxBlueTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AlreadyOpen" : "OpenedAfter"; });

// A black and white scheme of the system's colours, as a high-contrast
// one is, for as long as it lives; the colours before it come back after.
class BlackAndWhiteScheme {
public:
    BlackAndWhiteScheme() {
        std::vector<COLORREF> scheme;
        for (int index : kIndexes) {
            // Saved in the order of kIndexes, so the destructor can hand the same index list back
            // with these values.
            before_.push_back(GetSysColor(index));
            const bool light = index == COLOR_WINDOWTEXT || index == COLOR_BTNTEXT || index == COLOR_HIGHLIGHT ||
                               index == COLOR_BTNHIGHLIGHT || index == COLOR_3DLIGHT || index == COLOR_WINDOWFRAME ||
                               index == COLOR_INFOTEXT;
            scheme.push_back(light ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
        // Position 3 is that of COLOR_GRAYTEXT in kIndexes, so the two have to move together. Its
        // three channels are equal, which lets greyed text pass as colourless in
        // expectTheSystemsPairsOnly.
        scheme[3] = RGB(0x80, 0x80, 0x80);  // COLOR_GRAYTEXT
        // SetSysColors changes the colours of the whole session, not of this process alone, which
        // is why the destructor has to put them back.
        EXPECT_TRUE(SetSysColors(static_cast<int>(std::size(kIndexes)), kIndexes, scheme.data()));
    }
    ~BlackAndWhiteScheme() { SetSysColors(static_cast<int>(std::size(kIndexes)), kIndexes, before_.data()); }
    // A copy would restore the colours a second time, perhaps over a scheme set since.
    BlackAndWhiteScheme(const BlackAndWhiteScheme&) = delete;
    BlackAndWhiteScheme& operator=(const BlackAndWhiteScheme&) = delete;

private:
    static constexpr int kIndexes[] = {COLOR_WINDOW,      COLOR_WINDOWTEXT,   COLOR_BTNFACE,   COLOR_GRAYTEXT,
                                       COLOR_BTNTEXT,     COLOR_BTNSHADOW,    COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
                                       COLOR_3DLIGHT,     COLOR_HIGHLIGHT,    COLOR_HIGHLIGHTTEXT, COLOR_SCROLLBAR,
                                       COLOR_WINDOWFRAME, COLOR_INFOBK,       COLOR_INFOTEXT};
    std::vector<COLORREF> before_;
};

// The window in "Onyx Blue", its high-contrast answer set by the test.
class Win32SystemColoursTest : public Win32LookTest {
protected:
    Win32SystemColoursTest() {
        // The query reads the field at the time it is called, so a test changes the answer by
        // setting highContrast. An open window takes the change up with settingChanged().
        app.setHighContrastQuery([this] { return highContrast; });
        EXPECT_TRUE(app.trySetStyle(App::kStyleName));
    }
    // The system tells every window that a setting changed.
    void settingChanged() {
        // Sent straight to the main window, so its handler has finished when the call returns; the
        // repainting it asks for is done by processMessages after it.
        SendMessageW(Win32Application::windowOf(form->form()), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        app.processMessages();
    }
    // Every control drawn in the scheme's pairs alone: black, white, and
    // the greys between them where text is smoothed; no colour of the look.
    void expectTheSystemsPairsOnly() {
        // The look is null while the system's colours stand in for it, although a style is still
        // chosen.
        EXPECT_EQ(app.look(), nullptr);
        for (const char* name : {"memo", "Panel1", "btnFixErr", "btnOpen", "btnDisconnect", "edCode", "edIpAddress",
                                 "edPortLabel", "StatusBar"}) {
            SCOPED_TRACE(name);
            pixelAt(handle(name), 0, 0);  // drawn anew
            const Shown shown = shownPixels(handle(name));
            ASSERT_FALSE(shown.pixels.empty());
            int coloured = 0;
            for (std::uint32_t p : shown.pixels) {
                // A pixel is grey when its three channels are equal: 0x808080 passes, while
                // 0x1f2e44 counts as coloured since 0x44 is not 0x2e. The last shift has no mask,
                // so it counts on a top byte of 0.
                if ((p & 0xff) != ((p >> 8) & 0xff) || (p & 0xff) != (p >> 16)) ++coloured;
            }
            EXPECT_EQ(coloured, 0);
        }
        // The greys alone would also let black and white pass when swapped, so single points are
        // held to the system colour that belongs there.
        EXPECT_EQ(pixelAt(handle("Panel1"), 10, 10), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(pixelAt(handle("edCode"), 3, 3), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(pixelAt(handle("memo"), 100, 200), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(pixelAt(handle("StatusBar"), 3, 10), GetSysColor(COLOR_BTNFACE));
        // The classic button's face, no visual style's.
        EXPECT_EQ(pixelAt(handle("btnOpen"), 5, midHeight("btnOpen")), GetSysColor(COLOR_BTNFACE));
    }
    // The opposite of expectTheSystemsPairsOnly. Under the look the buttons are owner-drawn, so
    // the button kind has to change back and forth with it as well as the colours.
    void expectTheLook() {
        ASSERT_NE(app.look(), nullptr);
        EXPECT_EQ(pixelAt(handle("Panel1"), 10, 10), RGB(0x1f, 0x2e, 0x44));
        EXPECT_EQ(pixelAt(handle("edCode"), 3, 3), RGB(0x11, 0x1b, 0x28));
        EXPECT_EQ(GetWindowLongPtrW(handle("btnOpen"), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    }

    bool highContrast = false;
};

TEST_F(Win32SystemColoursTest, HighContrastTakesTheLooksPlaceWhileItIsOn) {
    open();
    expectTheLook();
    // Stays in force to the end of the test, so the last expectTheLook() also shows that the
    // look's colours do not depend on the system's.
    BlackAndWhiteScheme scheme;
    highContrast = true;
    settingChanged();
    expectTheSystemsPairsOnly();

    highContrast = false;
    settingChanged();
    expectTheLook();
}

// Without settingChanged(): the window has to ask for the contrast as it opens, not wait to be
// told of a change.
TEST_F(Win32SystemColoursTest, HighContrastAtTheStartIsFollowed) {
    BlackAndWhiteScheme scheme;
    highContrast = true;
    open();
    expectTheSystemsPairsOnly();
}

// highContrast stays false throughout, so the option alone brings the system's colours, and a
// settings message that finds no high contrast must not bring the look back.
TEST_F(Win32SystemColoursTest, TheOptionAsksForTheSystemsColoursAlways) {
    BlackAndWhiteScheme scheme;
    app.setSystemColours(true);
    open();
    expectTheSystemsPairsOnly();
    settingChanged();
    expectTheSystemsPairsOnly();

    // Takes effect on the open window by itself, with no settings message; processMessages just
    // lets the repainting happen.
    app.setSystemColours(false);
    app.processMessages();
    expectTheLook();
}

TEST(Win32StyleBoxTest, AMissingStyleShowsItsBoxWithCloseOnceAndKeepsTheLook) {
    Win32Application app;
    // Has to be there before trySetStyle, which shows the box and does not come back until it is
    // answered.
    BoxAnswerer boxes("Close");
    EXPECT_FALSE(app.trySetStyle("No Such Style"));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Style 'No Such Style' not found");
    EXPECT_THAT(boxes.seen()[0].buttons, ElementsAre("Close"));
    EXPECT_TRUE(boxes.seen()[0].icon);
    EXPECT_EQ(app.look(), nullptr);
}

// A timer callback gets no pointer of the caller's, so the window it found is passed through this
// variable. Each test that uses it sets it to null first.
HWND shownForm = nullptr;

// Closes the main window, the way its close box does, once it is up.
void CALLBACK closeOnceShown(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND form = FindWindowW(L"ZorvForm", nullptr);
    // FindWindowW looks through the whole desktop, so the thread is compared to leave alone a
    // window of the same class from another process. When nothing fits yet, the timer stays and
    // the next tick tries again.
    if (!form || !IsWindowVisible(form) || GetWindowThreadProcessId(form, nullptr) != GetCurrentThreadId()) return;
    shownForm = form;
    // Stopped before the close is posted, so a further tick cannot post a second one. A timer
    // without a window is known by its ID alone.
    KillTimer(nullptr, timer);
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
}

class Win32ProgramRunTest : public WrapperFixture {};

TEST_F(Win32ProgramRunTest, TheWindowOpensInTheSystemsLookWhenTheStyleIsMissing) {
    Win32Application app;
    BoxAnswerer boxes("Close");
    shownForm = nullptr;
    // The ID is not kept, as the callback is given it. Ticks are handed out by this thread's
    // message loop, so nothing happens until runProgram gets there; a tick during the style's box
    // finds no form and waits.
    SetTimer(nullptr, 0, 20, closeOnceShown);

    const int code = App::runProgram(app, [this] { return wrapper.get(); }, "No Such Style");

    EXPECT_EQ(code, 0);
    EXPECT_NE(shownForm, nullptr);
    // The handle must be dead by now: runProgram has to destroy the window, not merely hide it,
    // before it returns.
    EXPECT_FALSE(IsWindow(shownForm));
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "Style 'No Such Style' not found");
    EXPECT_EQ(app.look(), nullptr);
}

// CLR_INVALID is no colour, so a callback that never read the panel cannot pass for a match.
COLORREF shownPanelFace = CLR_INVALID;

// Notes the face of the main window's panel, then closes the window.
void CALLBACK notePanelAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND form = FindWindowW(L"ZorvForm", nullptr);
    if (!form || !IsWindowVisible(form) || GetWindowThreadProcessId(form, nullptr) != GetCurrentThreadId()) return;
    // Read before the close is posted, while the panel is still there to be drawn.
    shownPanelFace = pixelAt(FindWindowExW(form, nullptr, L"ZorvPanel", nullptr), 10, 10);
    // Hands its own timer ID on, so closeOnceShown stops the right timer. That function does not
    // use the other arguments.
    closeOnceShown(nullptr, 0, timer, 0);
}

TEST_F(Win32ProgramRunTest, AskedForTheSystemsColoursTheProgramShowsThemWithTheStyleStillChosen) {
    Win32Application app;
    BoxAnswerer boxes("Close");
    shownForm = nullptr;
    shownPanelFace = CLR_INVALID;
    SetTimer(nullptr, 0, 20, notePanelAndClose);

    const int code = App::runProgram(app, [this] { return wrapper.get(); }, App::kStyleName, nullptr, nullptr, true);

    EXPECT_EQ(code, 0);
    EXPECT_NE(shownForm, nullptr);
    EXPECT_EQ(shownPanelFace, GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_EQ(app.look(), nullptr);
    // Turning the option off brings the look out with no new trySetStyle, which shows that the
    // style had been loaded and merely held back.
    app.setSystemColours(false);
    ASSERT_NE(app.look(), nullptr);
    EXPECT_EQ(app.look()->name, "Onyx Blue");
}

TEST_F(Win32ProgramRunTest, TheProgramSwitchesToOnyxBlueAndEndsWhenItsWindowCloses) {
    Win32Application app;
    BoxAnswerer boxes("Close");
    shownForm = nullptr;
    SetTimer(nullptr, 0, 20, closeOnceShown);

    // Called without a style name, so this holds the default, "Onyx Blue", and that it is found
    // without a box.
    const int code = App::runProgram(app, [this] { return wrapper.get(); });

    EXPECT_EQ(code, 0);
    EXPECT_NE(shownForm, nullptr);
    EXPECT_TRUE(boxes.seen().empty());
    ASSERT_NE(app.look(), nullptr);
    EXPECT_EQ(app.look()->name, "Onyx Blue");
}

}  // namespace
}  // namespace Zorv::Testing::Win32
