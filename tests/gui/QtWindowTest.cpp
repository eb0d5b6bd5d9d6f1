// The real Qt window, offscreen: what only Qt shows (its widgets' own
// geometry, buddies and fonts, a held key, the busy cursor), the style
// switch and the system's colours, and the suites every backend shares
// (WindowSuite.h). Widgets are found by objectName, which is the
// control's name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Form1Layout.h"
#include "WindowFit.h"
#include "WindowSuite.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WrapperFixture.h"
#include "ui/qt/QtBackend.h"

// Readable geometry in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
// Without this, GoogleTest would print a QString as a list of its characters. Like the one above,
// it stands in the global namespace because argument-dependent lookup searches there for Qt's
// types.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;

// Builds the one QApplication of the process on first use. Widgets cannot be made before it
// exists, so a test calls this first. Style sheet, palette and system colours set on it last
// beyond a test, which is why tests reset what they rely on.
Ui::Qt::QtApplication& qtApp() {
    // QApplication keeps referring to argc and argv for as long as it lives, so all three are
    // static. The list ends in a null pointer, as argv does for main.
    static int argc = 1;
    static char name[] = "gui_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: QTest's own statics go first at exit and the
    // application's destructor would reach them.
    static auto* app = new Ui::Qt::QtApplication(argc, argv);
    return *app;
}

// What a message box showed, copied before it is answered, since the box itself may be gone by the
// time the test looks.
struct AnsweredBox {
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the next modal message box with `button` as soon as it comes up;
// gives up after about five seconds so a missing box fails the test instead
// of hanging it.
void answerNextMessageBox(std::vector<AnsweredBox>& answered, QMessageBox::StandardButton button) {
    qtApp();
    // It has to outlive this function, which returns before the box appears, so it is on the heap
    // and deletes itself in its own handler. The handler holds `answered` by reference: the
    // caller's vector must live until a box was answered or the wait is over.
    auto* timer = new QTimer;
    // Shared, so that the handler can count through its const copy of the pointer.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, &answered, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks are counted only while no box is up. At 10 ms each, the 500th one without a box
        // comes after about five seconds and falls through: the timer is stopped and nothing is
        // recorded, so the caller's check of the size fails.
        if (!box && ++*ticks < 500) return;
        // Stopped before the click, so that a further tick cannot answer a second box. deleteLater
        // is used because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        if (!box) return;
        answered.push_back({box->text(), box->standardButtons()});
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            // A box without the wanted button is closed all the same. Otherwise its modal loop
            // would go on and the test would hang; the recorded buttons show the difference.
            box->reject();
        }
    });
    timer->start(10);
}

// The Qt window for the suites every backend shares (WindowSuite.h), shown
// and active, so that keys reach the focused control.
class QtDriver {
public:
    QtDriver(Wrapper* wrapper, Env& env, App::Language language)
        : form_(qtApp(), wrapper, env, language), window_(Ui::Qt::QtApplication::widgetOf(form_.form())) {
        window_->show();
        window_->activateWindow();
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
    }

    App::TForm1& form() { return form_; }

    // Makes the window active again first: a message box took it away.
    void focus(const std::string& name) {
        if (!window_->isActiveWindow()) {
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
        }
        widget(name)->setFocus(Qt::OtherFocusReason);
    }
    std::string focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "<none>";
    }
    // Keys go to the window and not to a widget, so Qt passes them to the focused control and
    // moves the focus on Tab itself. Return and the keypad's Enter are different keys in Qt, and
    // the second carries the keypad modifier.
    void press(Key key) {
        switch (key) {
            case Key::tab: return QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
            case Key::shiftTab: return QTest::keyClick(window_->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
            case Key::enter: return QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
            case Key::keypadEnter: return QTest::keyClick(window_->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
            case Key::space: return QTest::keyClick(window_->windowHandle(), Qt::Key_Space);
        }
    }
    // Sent straight to the focused widget, so a control must have the focus before this is called.
    void type(const std::string& text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(text)); }
    // Replaces the whole text without key events, so it works without focus and shows nothing
    // about typing.
    void setText(const std::string& name, const std::string& text) {
        as<QLineEdit>(name)->setText(QString::fromStdString(text));
    }
    // QAbstractButton::click() does nothing on a disabled button, so a click here has no more
    // effect than a user's would.
    void click(const std::string& name) { as<QPushButton>(name)->click(); }
    // The override cursor belongs to the whole application, not to this window.
    bool busy() { return QGuiApplication::overrideCursor() != nullptr; }
    std::string caption() { return window_->windowTitle().toStdString(); }
    // A QWidget's width and height leave out the window frame, so this is the client area;
    // resize() below works in the same measure.
    Ui::Size clientSize() { return {window_->width(), window_->height()}; }
    void resize(Ui::Size client) { window_->resize(client.width, client.height); }

    // Tries the kinds of control in turn and takes what is left for a memo. A control of any other
    // kind makes as() throw instead of giving an empty text.
    std::string text(const std::string& name) {
        QWidget* w = widget(name);
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
        return as<QPlainTextEdit>(name)->toPlainText().toStdString();
    }
    std::string hint(const std::string& name) { return widget(name)->toolTip().toStdString(); }
    std::string statusText(int part) { return text("StatusBarPanel" + std::to_string(part)); }
    // Relative to the control's parent: a control on a panel is placed from the panel's corner,
    // not the window's.
    Ui::Bounds place(const std::string& name) {
        const QRect g = widget(name)->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }
    std::vector<int> statusPartEdges() {
        std::vector<int> edges;
        // Parts are numbered from 0 without gaps; the first missing number ends the loop.
        for (int i = 0; QWidget* part = window_->findChild<QWidget*>(QString("StatusBarPanel%1").arg(i)); ++i) {
            // QRect::right() is the last column inside the rectangle: a part at 0 that is 100 wide
            // has right() 99, and its edge is 100.
            edges.push_back(part->geometry().right() + 1);
        }
        return edges;
    }

    // Chooses the style first, then says whether the system's colours replace it. The events are
    // processed so that changes still waiting are applied before a test reads colours or pixels.
    void useLook(Look look) {
        ASSERT_TRUE(qtApp().trySetStyle(App::kStyleName));
        qtApp().setSystemColours(look == Look::systemColours);
        QApplication::processEvents();
    }
    Accessible accessible(const std::string& name) { return read(QAccessible::queryAccessibleInterface(widget(name))); }
    std::vector<Accessible> statusParts() {
        std::vector<Accessible> parts;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(widget("StatusBar"));
        // Without an accessible object for the bar the list stays empty, so the caller's
        // comparison fails rather than the loop reading through null.
        for (int i = 0; bar && i < bar->childCount(); ++i) parts.push_back(read(bar->child(i)));
        return parts;
    }
    // As the window system shows it: drawn anew, the focus included.
    Image pixels(const std::string& name) {
        QApplication::processEvents();
        // The fixed format makes each pixel a 32-bit value whose lower 24 bits are the colour. The
        // mask below drops the top byte, so images compare by colour alone.
        const QImage shown = widget(name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        Image image{shown.width(), shown.height(), {}};
        // Row by row from the top: pixel (x, y) ends up at index y * width + x.
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) image.pixels.push_back(shown.pixel(x, y) & 0xffffff);
        }
        return image;
    }

    // Runs an action and answers the boxes that come up meanwhile, returning them in order. The
    // action blocks inside a box's modal loop, and that loop is what lets the timer fire. Unlike
    // answerNextMessageBox, the timer keeps running, so one action may bring several boxes; with
    // none, the result is empty.
    std::vector<Box> answeringBoxes(const std::function<void()>& action, const std::function<void()>& whileUp = {}) {
        std::vector<Box> seen;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Runs before the box is read and answered, so the caller can look at the program
            // while the box is still open.
            if (whileUp) whileUp();
            Box shown{box->text().toStdString(), {}};
            // The ampersand marks the shortcut letter in a button's text: "&OK" is recorded as
            // "OK".
            for (QAbstractButton* b : box->buttons()) shown.buttons.push_back(b->text().remove('&').toStdString());
            seen.push_back(shown);
            // Ok is pressed where the box has it; other boxes are rejected, so the action can go
            // on in either case.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
        });
        timer.start(10);
        action();
        return seen;
    }

private:
    static Accessible read(QAccessibleInterface* object) {
        if (!object) return {"<none>", Role::other};
        Role role = Role::other;
        switch (object->role()) {
            case QAccessible::EditableText: role = Role::text; break;
            case QAccessible::Button: role = Role::pushButton; break;
            case QAccessible::Grouping: role = Role::grouping; break;
            case QAccessible::StatusBar: role = Role::statusBar; break;
            case QAccessible::StaticText: role = Role::staticText; break;
            default: break;
        }
        return {object->text(QAccessible::Name).toStdString(), role};
    }
    // Searches the whole tree below the window by objectName. It throws on an unknown name, so
    // callers can use the result without a check.
    QWidget* widget(const std::string& name) {
        auto* w = window_->findChild<QWidget*>(QString::fromStdString(name));
        if (!w) throw std::runtime_error("no control " + name);
        return w;
    }
    template <typename T>
    T* as(const std::string& name) {
        auto* w = qobject_cast<T*>(widget(name));
        if (!w) throw std::runtime_error(name + " is not a " + T::staticMetaObject.className());
        return w;
    }

    // Must stay before window_: members are initialised in the order of declaration, and window_
    // is taken from this form.
    App::TForm1 form_;
    QWidget* window_;
};

// Builds the form on the real backend with the fixture's wrapper but does not show it, which is
// enough for tests of geometry, fonts and buddies. Tests that need focus or drawing show it
// themselves.
class QtWindowTest : public WrapperFixture {
protected:
    QtWindowTest() {
        qtApp();
        form = std::make_unique<App::TForm1>(qtApp(), wrapper.get());
        window = Ui::Qt::QtApplication::widgetOf(form->form());
    }

    // Records a failure and returns null when the control is missing or of another type. A caller
    // that goes on to use the pointer has to stop on null itself.
    template <typename T = QWidget>
    T* find(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::unique_ptr<App::TForm1> form;
    QWidget* window = nullptr;
    std::vector<AnsweredBox> answered;
};


// Where every control sits, and each part's right edge: WindowSuite.h.
TEST_F(QtWindowTest, EachStatusPartIsALabelFromThePartBeforeToItsEdgeAsHighAsTheBar) {
    // The expected edges and height come from the arrangement that the shared suites use, so this
    // test holds no numbers of its own.
    Form1Arrangement shared(wrapper.get());
    int left = 0;
    const std::vector<int> edges = shared.statusPartEdges();
    ASSERT_EQ(edges.size(), 3u);
    // Each part must begin where the one before ended: with edges at 100 and 250, part 1 would
    // have to start at 100 and be 150 wide. `left` carries the edge on to the next pass.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QWidget* part = find<QLabel>(("StatusBarPanel" + std::to_string(i)).c_str());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->geometry(), QRect(left, 0, edges[i] - left, shared.places().at("StatusBar").height)) << i;
        left = edges[i];
    }
}

// Its caption, size and smallest size: WindowSuite.h.
TEST_F(QtWindowTest, WindowHasItsFontIconAndTheMemosScrollBar) {
    // QFont::pixelSize() is -1 for a font set in points, so this also requires that the size was
    // set in pixels.
    EXPECT_EQ(window->font().pixelSize(), App::form1Spec().fontPixelHeight);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(find<QPlainTextEdit>("memo")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The program switches to its style before it makes the window: every
// control draws in the window's font all the same, in either look.
TEST_F(QtWindowTest, EveryControlDrawsInTheWindowsFontUnderTheStyle) {
    ASSERT_TRUE(qtApp().trySetStyle(App::kStyleName));
    for (bool systemColours : {false, true}) {
        SCOPED_TRACE(systemColours);
        qtApp().setSystemColours(systemColours);
        // Built anew in each look, after the style was set, in the order the program follows. The
        // fixture's own form was made before that.
        App::TForm1 styled(qtApp(), wrapper.get());
        QWidget* shown = Ui::Qt::QtApplication::widgetOf(styled.form());
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        const QList<QWidget*> controls = shown->findChildren<QWidget*>(QString(), ::Qt::FindChildrenRecursively);
        int checked = 0;
        for (QWidget* control : controls) {
            // Ours, by name, not the parts Qt makes inside them.
            if (control->objectName().isEmpty()) continue;
            // Looks at the kinds of control that draw text; containers such as Panel1 are passed
            // over.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLabel*>(control) &&
                !qobject_cast<QLineEdit*>(control) && !qobject_cast<QPlainTextEdit*>(control)) {
                continue;
            }
            ++checked;
            // QFontInfo gives the font really used after matching, while font() gives the one
            // asked for.
            EXPECT_EQ(QFontInfo(control->font()).pixelSize(), App::form1Spec().fontPixelHeight)
                << control->objectName().toStdString();
            EXPECT_EQ(control->font().family(), shown->font().family()) << control->objectName().toStdString();
        }
        // Guards the loop itself: if names or kinds changed and controls were skipped, the checks
        // above would pass without having looked at them.
        EXPECT_EQ(checked, 15);  // 5 buttons, 3 edits and their labels, the memo, 3 status parts
    }
    // The application is shared with later tests, so the second pass's setting is taken back.
    qtApp().setSystemColours(false);
}

// Where the labels sit, and what they say: WindowSuite.h.
TEST_F(QtWindowTest, LabelsAreTheBuddiesOfTheirEdits) {
    for (const char* name : {"edCode", "edIpAddress", "edPort"}) {
        auto* label = find<QLabel>((std::string(name) + "Label").c_str());
        ASSERT_NE(label, nullptr);
        // A label's buddy is the control that takes the focus when the label's shortcut is
        // pressed.
        EXPECT_EQ(label->buddy(), find(name)) << name;
    }
}

// Keys pressed on the shown, active window, delivered as the window system
// delivers typed keys: to whichever control has the focus.
class QtKeyboardTest : public QtWindowTest {
protected:
    // In SetUp and not in the constructor, because ASSERT cannot be used there. If the window does
    // not become active, the test body is not run, as its keys would go nowhere.
    void SetUp() override {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    // Checks that the focus really moved, since a hidden or disabled control would not take it.
    // ASSERT leaves just this helper: the failure is recorded, but the test goes on.
    void focus(const char* name) {
        QWidget* w = find(name);
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), QString::fromLatin1(name));
    }

    static QString focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }
};

TEST_F(QtKeyboardTest, AHeldReturnClicksOnce) {
    auto* code = find<QLineEdit>("edCode");
    focus("btnFillDate");
    press(Qt::Key_Return);
    // Replaces what the first press left in the field with a marker. If the repeated key clicked
    // again, the date would overwrite the "x".
    code->setText(QStringLiteral("x"));
    // What the window system sends while the key stays down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(find("btnFillDate"), &repeat);
    EXPECT_EQ(code->text(), QStringLiteral("x"));
}

TEST(QtStyleTest, MissingStyleShowsTheBoxWithCloseAndFails) {
    std::vector<AnsweredBox> answered;
    // Set up before the call below, which does not return while its box is open. The timer fires
    // inside the box's own loop.
    answerNextMessageBox(answered, QMessageBox::Close);

    EXPECT_FALSE(qtApp().trySetStyle("No Such Style"));

    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, QStringLiteral("Style 'No Such Style' not found"));
    // Compares the whole set of buttons, so an added one would fail as well.
    EXPECT_EQ(answered[0].buttons, QMessageBox::StandardButtons(QMessageBox::Close));
}

TEST(QtStyleTest, CarriedStyleIsFoundRegardlessOfCase) {
    qtApp();
    // Removes a sheet that an earlier test may have left on the shared application, so the sheet
    // found below comes from this call.
    qApp->setStyleSheet(QString());
    EXPECT_TRUE(qtApp().trySetStyle("ONYX blue"));
    // The sheet names the style as it is carried, "Onyx Blue", whatever the case of the name asked
    // for. The palette is set along with the sheet, as the next check shows.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Name: Onyx Blue")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#1b2738")));
}

// A desktop whose palette is black and white.
QPalette highContrastPalette() {
    QPalette palette(Qt::white, Qt::black);  // button text, window
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        // The constructor derives a palette from its two colours, and these loops then fix six
        // roles, so Button ends up black. Without a colour group, setColor applies to active,
        // inactive and disabled alike.
        palette.setColor(role, Qt::black);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, Qt::white);
    }
    return palette;
}

// The window in the program's style, on a desktop that the test sets.
class QtSystemColoursTest : public WrapperFixture {
protected:
    QtSystemColoursTest() {
        qtApp();
        platform = QApplication::palette();  // nothing has set one yet
        // Reads the member at each call, so assigning to `desktop` is enough to change what the
        // application will find when it asks again.
        qtApp().setDesktopPalette([this] { return desktop; });
        qApp->setStyleSheet(QString());
        form = std::make_unique<App::TForm1>(qtApp(), wrapper.get());
        window = Ui::Qt::QtApplication::widgetOf(form->form());
        window->show();
    }
    // The function set in the constructor refers to this fixture, while the application lives on,
    // so it has to be taken back before the members go.
    ~QtSystemColoursTest() override { qtApp().setDesktopPalette(nullptr); }

    // The colour the panel's face shows.
    QColor panelFace() {
        QApplication::processEvents();
        auto* panel = window->findChild<QWidget*>(QStringLiteral("Panel1"));
        // grab() draws the panel together with its children, so the point (10, 10) must stay clear
        // of the border and the controls.
        return panel->grab().toImage().pixelColor(10, 10);
    }
    // Tells the looks apart by the name inside the application's style sheet: while the system's
    // colours are shown, the sheet does not carry it.
    bool styled() const { return qApp->styleSheet().contains(QStringLiteral("Name: Onyx Blue")); }

    QPalette platform;
    QPalette desktop = QApplication::palette();
    std::unique_ptr<App::TForm1> form;
    QWidget* window = nullptr;
};

TEST_F(QtSystemColoursTest, AHighContrastDesktopTakesTheStylesPlaceUntilItGoes) {
    desktop = highContrastPalette();
    // Succeeds although the style is not shown: the choice is remembered, and the high-contrast
    // desktop takes its place. That is why the style appears further down without a second call.
    ASSERT_TRUE(qtApp().trySetStyle(App::kStyleName));
    EXPECT_TRUE(qtApp().systemColours());
    EXPECT_FALSE(styled());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(panelFace(), QColor(Qt::black));

    // The desktop's theme changes back, and tells every window.
    desktop = platform;
    QEvent change(QEvent::ThemeChange);
    // Assigning to `desktop` alone tells the application nothing; the event makes it look again.
    // The processing after it lets work that was put off until the event loop finish before the
    // checks.
    QApplication::sendEvent(window, &change);
    QApplication::processEvents();
    EXPECT_FALSE(qtApp().systemColours());
    EXPECT_TRUE(styled());
    // The panel has a colour of its own in the style, different from the palette's Window colour,
    // #1b2738.
    EXPECT_EQ(panelFace(), QColor(QStringLiteral("#1f2e44")));

    // Back a second time, to show that the switch works in both directions and not just at the
    // start. sendEvent does not take ownership, so the same event object can be sent again.
    desktop = highContrastPalette();
    QApplication::sendEvent(window, &change);
    QApplication::processEvents();
    EXPECT_FALSE(styled());
    EXPECT_EQ(panelFace(), QColor(Qt::black));
}

TEST_F(QtSystemColoursTest, TheOptionGivesThePlatformsPaletteWithoutTheStyleAndBack) {
    qtApp().setDesktopPalette(nullptr);  // the platform's own
    ASSERT_TRUE(qtApp().trySetStyle(App::kStyleName));
    // Stops here if the style did not take, since its absence after the next call would then show
    // nothing.
    ASSERT_TRUE(styled());
    qtApp().setSystemColours(true);
    EXPECT_TRUE(qtApp().systemColours());
    EXPECT_FALSE(styled());
    // The roles are compared with the palette saved in the constructor, so leftovers of the
    // style's palette would show here even with the sheet gone.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
        EXPECT_EQ(QApplication::palette().color(role), platform.color(role)) << role;
    }
    EXPECT_EQ(panelFace(), platform.color(QPalette::Window));

    // The style comes back without being chosen again, its palette as well as its sheet.
    qtApp().setSystemColours(false);
    EXPECT_TRUE(styled());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#1b2738")));
}

class QtProgramTest : public WrapperFixture {};

TEST_F(QtProgramTest, WindowStillOpensWhenTheStyleIsMissing) {
    std::vector<AnsweredBox> answered;
    // Two timers share the work: this one closes the box about the missing style, and the one
    // below closes the window that must still follow it.
    answerNextMessageBox(answered, QMessageBox::Close);
    bool shown = false;
    // Closes the main window once it is up, which ends the loop.
    auto* closer = new QTimer;
    QObject::connect(closer, &QTimer::timeout, [closer, &shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The message box is a top-level widget too, so the name picks out the main window. It
            // must also be visible, since it exists before it is shown.
            if (w->objectName() == QStringLiteral("Form1") && w->isVisible()) {
                shown = true;
                closer->stop();
                closer->deleteLater();
                // Closing the last visible window ends Qt's loop, which lets runProgram return.
                w->close();
            }
        }
    });
    closer->start(10);

    int code = App::runProgram(qtApp(), [this] { return wrapper.get(); }, "No Such Style");

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, QStringLiteral("Style 'No Such Style' not found"));
}

// The window's texts fit their controls on Qt (the rule: WindowFit.h),
// each measured with QFontMetricsF in its control's font against the
// control's rectangle, in the window's own pixels, given in the screen's
// (times its device pixel ratio). At the screen's scale of the run: 96 dpi
// as the tests run, 120 and 144 dpi in runs of this program with Qt
// scaling by 1.25 and 1.5 (QT_SCALE_FACTOR), as it scales for such a
// screen.
constexpr const char* kExpectedDpi = "ZORV_TEST_EXPECT_DPI";

// Runs once for each language, because the length of the texts, and so whether they fit, depends
// on it.
class QtFitTest : public WrapperFixture, public ::testing::WithParamInterface<App::Language> {};

TEST_P(QtFitTest, EveryTextFitsItsControlAtTheScreensDpi) {
    // In its style, as the program shows it.
    ASSERT_TRUE(qtApp().trySetStyle(App::kStyleName));
    App::TForm1 form(qtApp(), wrapper.get(), env, GetParam());
    QWidget* window = Ui::Qt::QtApplication::widgetOf(form.form());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Every line of the log's own: connected, then not.
    form.btnOpenClick();
    form.btnDisconnectClick();
    ASSERT_EQ(form.memo->lines().size(), 5u);

    const double ratio = window->devicePixelRatioF();
    // The design size times the window's ratio: at a scale of 1.25, 96 becomes 120.
    const int dpi = static_cast<int>(std::lround(Ui::kDesignDpi * ratio));
    // Set when QtFitAtOtherDpiTest starts this program, and otherwise normally absent. It catches
    // a run in which Qt ignored the scale, which would measure at 96 dpi and pass without testing
    // the larger size.
    if (const std::string expected = getEnv(kExpectedDpi); !expected.empty()) {
        ASSERT_EQ(dpi, std::stoi(expected)) << "the scale did not take";
    }
    // Compared in the window's whole pixels, a text's rounded up, and
    // given in the screen's.
    auto device = [ratio](double logical) { return static_cast<int>(std::lround(logical * ratio)); };
    auto deviceArea = [&](double width, double height) { return Ui::Size{device(width), device(height)}; };
    auto measured = [&](QWidget* w, const QString& text) {
        const QFontMetricsF metrics(w->font());
        return Ui::Size{device(std::ceil(metrics.horizontalAdvance(text))), device(std::ceil(metrics.height()))};
    };
    auto find = [window](const char* name) {
        auto* w = window->findChild<QWidget*>(QString::fromLatin1(name));
        if (!w) throw std::runtime_error(std::string("no control ") + name);
        return w;
    };

    // Collected over both looks and judged together at the end, so one text that does not fit does
    // not hide the others.
    std::vector<TextFit> fits;
    // In both looks: the style and the system's colours, each with a
    // sheet of its own.
    for (bool systemColours : {false, true}) {
        qtApp().setSystemColours(systemColours);
        QApplication::processEvents();
        const std::string look = systemColours ? " (system colours)" : "";
        for (const char* name : {"btnOpen", "btnDisconnect", "btnGetErr", "btnFixErr", "btnFillDate"}) {
            auto* button = qobject_cast<QPushButton*>(find(name));
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The style works out the space left for the text inside the button's frame and
            // padding, from an option that describes this button. It is asked again in each look,
            // because the sheets may pad differently.
            const QRect r = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            fits.push_back({name + look, button->text().toStdString(), measured(button, button->text()),
                            deviceArea(r.width(), r.height()), dpi});
        }
        std::map<std::string, Ui::Bounds> labels;
        for (const char* name : {"edIpAddressLabel", "edPortLabel", "edCodeLabel"}) {
            auto* label = qobject_cast<QLabel*>(find(name));
            const QRect c = label->contentsRect();
            fits.push_back({name, label->text().toStdString(), measured(label, label->text()),
                            deviceArea(c.width(), c.height()), dpi, true});
            const QRect g = label->geometry();
            labels[name] = {g.x(), g.y(), g.width(), g.height()};
        }
        for (int part = 0; part < 3; ++part) {
            const std::string name = "StatusBarPanel" + std::to_string(part);
            auto* label = qobject_cast<QLabel*>(find(name.c_str()));
            const QRect r = label->rect();
            const QRect c = label->contentsRect();
            fits.push_back({"StatusBar part " + std::to_string(part) + look, label->text().toStdString(),
                            measured(label, label->text()),
                            deviceArea(std::min(r.width() - 2 * kPartEdge - 1, c.width()),
                                       std::min(r.height() - 2, c.height())),
                            dpi});
        }
        auto* memo = qobject_cast<QPlainTextEdit*>(find("memo"));
        const double margin = memo->document()->documentMargin();
        for (const std::string& line : form.memo->lines()) {
            // The viewport already leaves out the scroll bar, and the document's margin is taken
            // off on both sides. The area is rounded down while the text is rounded up, so a
            // doubtful case counts as too wide.
            fits.push_back({"memo", line, measured(memo, QString::fromStdString(line)),
                            deviceArea(std::floor(memo->viewport()->width() - 2 * margin), memo->viewport()->height()),
                            dpi});
        }

        // The labels stay on their panel and off every other control on it.
        std::map<std::string, Ui::Bounds> others = labels;
        for (const char* name : {"btnOpen", "btnDisconnect", "btnGetErr", "btnFixErr", "btnFillDate", "edIpAddress",
                                 "edPort", "edCode"}) {
            const QRect g = find(name)->geometry();
            others[name] = {g.x(), g.y(), g.width(), g.height()};
        }
        QWidget* panel = find("Panel1");
        expectLabelsClear(labels, others, {panel->width(), panel->height()}, dpi);
    }
    // Put back before the result is judged, since the application is shared with the tests that
    // follow.
    qtApp().setSystemColours(false);
    expectEveryTextFits(fits, std::string("Qt, ") + App::languageCode(GetParam()) + ", " +
                                  QFontInfo(window->font()).family().toStdString());
}

// The prefix "Languages" is part of the filter that QtFitAtOtherDpiTest passes to its child runs;
// renaming it here means changing it there too.
INSTANTIATE_TEST_SUITE_P(Languages, QtFitTest, ::testing::Values(App::Language::en, App::Language::sk),
                         [](const auto& info) { return std::string(App::languageCode(info.param)); });

// Starts this same program again for each scale, because Qt reads QT_SCALE_FACTOR when the
// application is created and this process already has its own. The expected dpi goes along, so
// that the child can check that the scale took.
TEST(QtFitAtOtherDpiTest, EveryTextFitsItsControlAt120And144Dpi) {
    const std::string self = Platform::executablePath();
    TempDir tmp;
    for (const auto& [dpi, scale] : {std::pair{120, "1.25"}, std::pair{144, "1.5"}}) {
        SCOPED_TRACE(dpi);
        ProcessOptions options;
        options.env = {std::string("QT_SCALE_FACTOR=") + scale, std::string(kExpectedDpi) + "=" + std::to_string(dpi)};
        // The filter picks the fit tests alone. It must not match this test, or each child would
        // start children of its own.
        const RunResult run = runToEnd(self, {"--gtest_filter=Languages/QtFitTest.*"}, tmp.path(), options,
                                       std::chrono::seconds(60));
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The exit code does not suffice, as a filter that matches no test can also end with 0.
        // Two tests means one for each language, so a further language changes this number.
        EXPECT_NE(run.out.find("[  PASSED  ] 2 tests"), std::string::npos) << run.out;
        // The tightest cases, as that run measured them.
        for (std::size_t at = run.out.find("fit ("); at != std::string::npos; at = run.out.find("fit (", at + 1)) {
            std::printf("%s\n", run.out.substr(at, run.out.find('\n', at) - at).c_str());
        }
    }
}

// What every backend's window does alike: WindowSuite.h.
using QtDrivers = ::testing::Types<InLanguage<QtDriver, App::Language::en>, InLanguage<QtDriver, App::Language::sk>>;
// Runs the shared suite twice, in English and in Slovak, with QtDriver as its way to the window.
// The suites reach Qt through the driver's methods alone, so what those methods return must mean
// the same as on the other backends.
INSTANTIATE_TYPED_TEST_SUITE_P(QtWindow, WindowBehaviour, QtDrivers, ByLanguage);
INSTANTIATE_TYPED_TEST_SUITE_P(QtWindow, WindowSession, QtDrivers, ByLanguage);
INSTANTIATE_TYPED_TEST_SUITE_P(QtWindow, WindowForEveryone, QtDrivers, ByLanguage);

}  // namespace

}  // namespace Zorv::Testing
