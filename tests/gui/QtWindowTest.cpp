// The real Qt window, offscreen: geometry, the focus chain, keys pressed on
// it, message boxes answered in advance, and the style switch, and the
// suites every backend shares (WindowSuite.h). Widgets are found by
// objectName, which is the control's name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Form1Layout.h"
#include "WindowSuite.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "support/WrapperFixture.h"
#include "ui/qt/QtBackend.h"

// Readable geometry in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace Zorv::Testing {
namespace {

using ::testing::ElementsAre;

Ui::Qt::QtApplication& qtApp() {
    static int argc = 1;
    static char name[] = "gui_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: QTest's own statics go first at exit and the
    // application's destructor would reach them.
    static auto* app = new Ui::Qt::QtApplication(argc, argv);
    return *app;
}

struct AnsweredBox {
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the next modal message box with `button` as soon as it comes up;
// gives up after about five seconds so a missing box fails the test instead
// of hanging it.
void answerNextMessageBox(std::vector<AnsweredBox>& answered, QMessageBox::StandardButton button) {
    qtApp();
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, &answered, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && ++*ticks < 500) return;
        timer->stop();
        timer->deleteLater();
        if (!box) return;
        answered.push_back({box->text(), box->standardButtons()});
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            box->reject();
        }
    });
    timer->start(10);
}

// The Qt window for the suites every backend shares (WindowSuite.h), shown
// and active, so that keys reach the focused control.
class QtDriver {
public:
    QtDriver(Wrapper* wrapper, Env& env)
        : form_(qtApp(), wrapper, env), window_(Ui::Qt::QtApplication::widgetOf(form_.form())) {
        window_->show();
        window_->activateWindow();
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
    void press(Key key) {
        switch (key) {
            case Key::tab: return QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
            case Key::shiftTab: return QTest::keyClick(window_->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
            case Key::enter: return QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
            case Key::keypadEnter: return QTest::keyClick(window_->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
            case Key::space: return QTest::keyClick(window_->windowHandle(), Qt::Key_Space);
        }
    }
    void type(const std::string& text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(text)); }
    void setText(const std::string& name, const std::string& text) {
        as<QLineEdit>(name)->setText(QString::fromStdString(text));
    }
    void click(const std::string& name) { as<QPushButton>(name)->click(); }

    std::string text(const std::string& name) {
        QWidget* w = widget(name);
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
        return as<QPlainTextEdit>(name)->toPlainText().toStdString();
    }
    std::string hint(const std::string& name) { return widget(name)->toolTip().toStdString(); }
    std::string statusText(int part) { return text("StatusBarPanel" + std::to_string(part)); }
    Ui::Bounds place(const std::string& name) {
        const QRect g = widget(name)->geometry();
        return {g.x(), g.y(), g.width(), g.height()};
    }

    std::vector<Box> answeringBoxes(const std::function<void()>& action, const std::function<void()>& whileUp = {}) {
        std::vector<Box> seen;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (whileUp) whileUp();
            Box shown{box->text().toStdString(), {}};
            for (QAbstractButton* b : box->buttons()) shown.buttons.push_back(b->text().remove('&').toStdString());
            seen.push_back(shown);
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

    App::TForm1 form_;
    QWidget* window_;
};

class QtWindowTest : public WrapperFixture {
protected:
    QtWindowTest() {
        qtApp();
        form = std::make_unique<App::TForm1>(qtApp(), wrapper.get());
        window = Ui::Qt::QtApplication::widgetOf(form->form());
    }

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

QRect rectOf(const Ui::Bounds& b) { return {b.left, b.top, b.width, b.height}; }

TEST_F(QtWindowTest, ControlsSitWhereTheSharedLayoutPutsThem) {
    Form1Arrangement shared(wrapper.get());
    const auto places = shared.places();
    ASSERT_EQ(places.size(), 11u);
    for (const auto& [name, at] : places) {
        SCOPED_TRACE(name);
        QWidget* w = find(name.c_str());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), rectOf(at));
    }
    // Each part of the status bar from the end of the one before to its own
    // edge, the bar's height.
    int left = 0;
    const std::vector<int> edges = shared.statusPartEdges();
    ASSERT_EQ(edges.size(), 3u);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QWidget* part = find(("StatusBarPanel" + std::to_string(i)).c_str());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->geometry(), QRect(left, 0, edges[i] - left, places.at("StatusBar").height)) << i;
        left = edges[i];
    }
    // A few places as drawn.
    EXPECT_EQ(find("memo")->geometry(), QRect(185, 0, 249, 302));
    EXPECT_EQ(find("btnFixErr")->geometry(), QRect(24, 251, 121, 40));
    EXPECT_EQ(find("edPort")->geometry(), QRect(96, 80, 49, 21));
    EXPECT_EQ(find("StatusBarPanel2")->geometry(), QRect(320, 0, 100, 19));
}

TEST_F(QtWindowTest, WindowHasItsCaptionClientSizeAndFont) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Korekta Bloku ZORV "));
    EXPECT_EQ(window->size(), QSize(434, 321));
    EXPECT_EQ(window->minimumSize(), QSize(434, 321));
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(find<QPlainTextEdit>("memo")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(find<QLabel>("StatusBarPanel1")->text(), QStringLiteral("PPEKK Disconnected"));
    EXPECT_EQ(find<QPlainTextEdit>("memo")->toPlainText(), QStringLiteral("Closed"));
}

TEST_F(QtWindowTest, DockedControlsFollowAResize) {
    window->show();
    window->resize(600, 400);
    const auto resized = Form1Arrangement(wrapper.get()).places({600, 400});
    for (const char* name : {"memo", "Panel1", "StatusBar"}) {
        EXPECT_EQ(find(name)->geometry(), rectOf(resized.at(name))) << name;
    }
}

// Where the labels sit, and what they say: WindowSuite.h.
TEST_F(QtWindowTest, LabelsAreTheBuddiesOfTheirEdits) {
    for (const char* name : {"edCode", "edIpAddress", "edPort"}) {
        auto* label = find<QLabel>((std::string(name) + "Label").c_str());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), find(name)) << name;
    }
}

TEST_F(QtWindowTest, TabMovesThroughTheControlsInLayoutOrder) {
    const QStringList expected = {"memo",   "btnFixErr",     "btnGetErr",  "btnOpen", "edCode",
                                  "edIpAddress", "edPort", "btnDisconnect", "btnFillDate"};
    QStringList order;
    QWidget* w = find("memo");
    for (int i = 0; i < 200 && order.size() < expected.size(); ++i) {
        if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
}

// Keys pressed on the shown, active window, delivered as the window system
// delivers typed keys: to whichever control has the focus.
class QtKeyboardTest : public QtWindowTest {
protected:
    void SetUp() override {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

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
    code->setText(QStringLiteral("x"));
    // What the window system sends while the key stays down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(find("btnFillDate"), &repeat);
    EXPECT_EQ(code->text(), QStringLiteral("x"));
}

TEST_F(QtWindowTest, GetErrorWhileNotConnectedShowsTheMessage) {
    answerNextMessageBox(answered, QMessageBox::Ok);
    find<QPushButton>("btnGetErr")->click();

    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, QStringLiteral("PPEKK nie je pripojene"));
    EXPECT_EQ(answered[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(fm.calls.empty());
}

TEST_F(QtWindowTest, ConnectThatFailsLogsAndShowsTheSlovakMessage) {
    fm.setDefault("openFM", 7);
    answerNextMessageBox(answered, QMessageBox::Ok);
    find<QPushButton>("btnOpen")->click();

    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, QStringLiteral("Nepodarilo sa pripojiť na PPEKK"));
    EXPECT_EQ(find<QPlainTextEdit>("memo")->toPlainText(),
              QStringLiteral("Closed\nOpening...\nFMInterfaceDLL invalid response code: 7 on "
                             "request: openFM(127.0.0.1:30000)\nClosed"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtWindowTest, ConnectThatSucceedsSwapsTheButtons) {
    find<QPushButton>("btnOpen")->click();
    EXPECT_FALSE(find("btnOpen")->isEnabled());
    EXPECT_TRUE(find("btnDisconnect")->isEnabled());
    EXPECT_EQ(find<QLabel>("StatusBarPanel1")->text(), QStringLiteral("PPEKK Connected"));
    EXPECT_THAT(fm.argsOf("openFM"), ElementsAre("127.0.0.1:30000"));
}

TEST(QtStyleTest, MissingStyleShowsTheBoxWithCloseAndFails) {
    std::vector<AnsweredBox> answered;
    answerNextMessageBox(answered, QMessageBox::Close);

    EXPECT_FALSE(qtApp().trySetStyle("No Such Style"));

    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].text, QStringLiteral("Style 'No Such Style' not found"));
    EXPECT_EQ(answered[0].buttons, QMessageBox::StandardButtons(QMessageBox::Close));
}

TEST(QtStyleTest, CarriedStyleIsFoundRegardlessOfCase) {
    qtApp();
    qApp->setStyleSheet(QString());
    EXPECT_TRUE(qtApp().trySetStyle("ONYX blue"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Name: Onyx Blue")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#1b2738")));
}

class QtProgramTest : public WrapperFixture {};

TEST_F(QtProgramTest, WindowStillOpensWhenTheStyleIsMissing) {
    std::vector<AnsweredBox> answered;
    answerNextMessageBox(answered, QMessageBox::Close);
    bool shown = false;
    // Closes the main window once it is up, which ends the loop.
    auto* closer = new QTimer;
    QObject::connect(closer, &QTimer::timeout, [closer, &shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("Form1") && w->isVisible()) {
                shown = true;
                closer->stop();
                closer->deleteLater();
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

// What every backend's window does alike: WindowSuite.h.
INSTANTIATE_TYPED_TEST_SUITE_P(QtWindow, WindowBehaviour, QtDriver);
INSTANTIATE_TYPED_TEST_SUITE_P(QtWindow, WindowSession, QtDriver);

}  // namespace

}  // namespace Zorv::Testing
