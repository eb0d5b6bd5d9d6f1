#include "ui/qt/QtBackend.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleFactory>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "ui/Layout.h"
#include "ui/Text.h"
#include "ui/qt/QtStyles.h"

namespace Zorv::Ui::Qt {

namespace {

QString q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string utf8Of(const QString& text) { return text.toUtf8().toStdString(); }

QRect toRect(const Bounds& b) { return QRect(b.left, b.top, b.width, b.height); }

// The system's colours: the desktop's palette, and every field's and
// button's edge in its text's colour, for a style may draw edges in shades
// of the window's colour, which a high-contrast palette's black or white
// does not have.
constexpr char kSystemColoursSheet[] =
    "QLineEdit, QPlainTextEdit { border: 1px solid palette(text); }\n"
    "QPushButton { border: 1px solid palette(button-text); padding: 0px 1px; }\n";

// The property of a widget of ours that holds its accessible role.
constexpr char kAccessibleRole[] = "zorvAccessibleRole";

::Qt::Alignment alignment(TextAlign a) {
    switch (a) {
        case TextAlign::left: return ::Qt::AlignLeft | ::Qt::AlignVCenter;
        case TextAlign::center: return ::Qt::AlignCenter;
        case TextAlign::right: return ::Qt::AlignRight | ::Qt::AlignVCenter;
    }
    return ::Qt::AlignLeft | ::Qt::AlignVCenter;
}

// Shared part of every control: the Qt widget and the name.
template <typename Base>
class QtControl : public Base {
public:
    explicit QtControl(QWidget* widget) : widget_(widget) {}
    std::string name() const override { return utf8Of(widget_->objectName()); }
    bool isEnabled() const override { return widget_->isEnabled(); }
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    QWidget* widget() const { return widget_; }

protected:
    QWidget* widget_;
};

// The focus mark: a rectangle of single dots along `r` that inverts what
// lies under it, so it shows on any colours, in every look.
void paintFocusMark(QWidget* on, const QRect& r) {
    QPainter painter(on);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen dots(::Qt::white, 0);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.setBrush(::Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

// The frame a focused edit or memo is marked on: its outer edge.
template <typename Widget>
class MarkedWhenFocused : public Widget {
public:
    using Widget::Widget;

protected:
    // The whole frame: a scroll area paints it outside paintEvent.
    bool event(QEvent* event) override {
        const bool handled = Widget::event(event);
        if (event->type() == QEvent::Paint && this->hasFocus()) paintFocusMark(this, this->rect());
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) this->update();
        return handled;
    }
};

using LineEdit = MarkedWhenFocused<QLineEdit>;
using MemoEdit = MarkedWhenFocused<QPlainTextEdit>;

// A push button that Enter and Return click while it has the focus, as
// Space does: what hands used to Windows expect. Held down, it clicks once.
// Focused, it carries the mark inside its edge, as Windows draws its own.
class PushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (hasFocus()) paintFocusMark(this, rect().adjusted(3, 3, -3, -3));
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == ::Qt::Key_Return || key == ::Qt::Key_Enter) &&
            (event->modifiers() & ~::Qt::KeypadModifier) == ::Qt::NoModifier) {
            if (!event->isAutoRepeat()) click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

class QtButton final : public QtControl<Button> {
public:
    QtButton(Application& app, QPushButton* button) : QtControl(button), app_(app) {
        QObject::connect(button, &QPushButton::clicked, button,
                         [this] { invokeHandler(app_, handler_); });
    }
    void setOnClick(std::function<void()> handler) override { handler_ = std::move(handler); }

private:
    Application& app_;
    std::function<void()> handler_;
};

class QtEdit final : public QtControl<Edit> {
public:
    explicit QtEdit(QLineEdit* edit) : QtControl(edit), edit_(edit) {}
    std::string text() const override { return utf8Of(edit_->text()); }
    void setText(const std::string& text) override { edit_->setText(q(text)); }

private:
    QLineEdit* edit_;
};

class QtMemo final : public QtControl<Memo> {
public:
    explicit QtMemo(QPlainTextEdit* memo) : QtControl(memo), memo_(memo) {}
    void append(const std::string& text) override {
        QStringList lines;
        for (const std::string& line : splitLines(text)) lines << q(line);
        memo_->appendPlainText(lines.join(QChar('\n')));
    }
    std::vector<std::string> lines() const override {
        std::vector<std::string> out;
        if (memo_->document()->isEmpty()) return out;
        for (const QString& line : memo_->toPlainText().split(QChar('\n'))) out.push_back(utf8Of(line));
        return out;
    }

private:
    QPlainTextEdit* memo_;
};

class QtPanel final : public QtControl<Panel> {
public:
    using QtControl::QtControl;
};

class QtStatusBar final : public QtControl<StatusBar> {
public:
    QtStatusBar(QWidget* bar, std::vector<QLabel*> panels)
        : QtControl(bar), panels_(std::move(panels)) {}
    int panelCount() const override { return static_cast<int>(panels_.size()); }
    std::string panelText(int index) const override { return utf8Of(at(index)->text()); }
    void setPanelText(int index, const std::string& text) override { at(index)->setText(q(text)); }

private:
    QLabel* at(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    std::vector<QLabel*> panels_;
};

// The window: keeps its controls where the layout puts them as it is
// resized.
class FormWidget final : public QWidget {
public:
    explicit FormWidget(const FormSpec& formSpec) : layout_(formSpec) {}

    const Layout& arrangement() const { return layout_; }

    void place(QWidget* widget, const ControlSpec& controlSpec, bool onForm) {
        layout_.add(controlSpec, onForm);
        widgets_[controlSpec.name] = widget;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fit();
    }

private:
    // Qt scales for the screen on its own, so the layout is taken as drawn.
    void fit() {
        for (const Placed& p : layout_.arrange({width(), height()}, kDesignDpi)) {
            widgets_.at(p.name)->setGeometry(toRect(p.bounds));
        }
    }

    Layout layout_;
    std::map<std::string, QWidget*> widgets_;
};

}  // namespace

class QtForm final : public Form {
public:
    QtForm(Application& app, const FormSpec& layout) : app_(app), window_(new FormWidget(layout)) {
        // A window to a screen reader, named by its caption.
        window_->setProperty(kAccessibleRole, static_cast<int>(QAccessible::Window));
        window_->setObjectName(q(layout.name));
        window_->setWindowTitle(q(layout.caption));
        QFont font(q(layout.fontFamily));
        font.setStyleHint(QFont::SansSerif);
        if (layout.fontPixelHeight > 0) font.setPixelSize(layout.fontPixelHeight);
        window_->setFont(font);
        const Size drawn = window_->arrangement().clientSize(kDesignDpi);
        window_->resize(drawn.width, drawn.height);
        const Size smallest = window_->arrangement().smallestClientSize(kDesignDpi);
        window_->setMinimumSize(smallest.width, smallest.height);
        if (!layout.icon.empty()) window_->setWindowIcon(QIcon(q(":/icons/" + layout.icon + ".png")));
        centred_ = layout.centred;
    }

    std::string caption() const override { return utf8Of(window_->windowTitle()); }

    Memo& addMemo(const ControlSpec& layout) override {
        auto* memo = new MemoEdit(window_.get());
        name(memo, layout);
        memo->setVerticalScrollBarPolicy(layout.verticalScrollBar ? ::Qt::ScrollBarAlwaysOn
                                                               : ::Qt::ScrollBarAsNeeded);
        if (!layout.text.empty()) memo->setPlainText(q(layout.text));
        // Tab leaves the memo for the next control and never types a tab.
        memo->setTabChangesFocus(true);
        window_->place(memo, layout, true);
        chain(memo, layout.tabOrder, -1);
        return keep(std::make_unique<QtMemo>(memo));
    }

    Panel& addPanel(const ControlSpec& layout) override {
        auto* panel = new QFrame(window_.get());
        // Before its name, which may make its accessible object.
        panel->setProperty(kAccessibleRole, static_cast<int>(QAccessible::Grouping));
        name(panel, layout);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        window_->place(panel, layout, true);
        auto& added = keep(std::make_unique<QtPanel>(panel));
        panelOrder_[panel] = layout.tabOrder;
        return added;
    }

    Button& addButton(Panel& parent, const ControlSpec& layout) override {
        QWidget* host = widgetOf(parent);
        auto* button = new PushButton(q(layout.caption), host);
        name(button, layout);
        window_->place(button, layout, false);
        chain(button, panelOrder_[host], layout.tabOrder);
        return keep(std::make_unique<QtButton>(app_, button));
    }

    Edit& addLabeledEdit(Panel& parent, const ControlSpec& layout) override {
        QWidget* host = widgetOf(parent);
        auto* edit = new LineEdit(host);
        edit->setText(q(layout.text));
        name(edit, layout);
        // Its label's text, wherever the label stands.
        edit->setAccessibleName(q(layout.caption));
        window_->place(edit, layout, false);
        if (layout.digitsOnly) {
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        auto* label = new QLabel(q(layout.caption), host);
        ownFont(label);
        label->setObjectName(q(layout.name + "Label"));
        label->setBuddy(edit);
        label->adjustSize();
        // Wide enough for its text at any scale: a label is sized by its
        // text's advance rounded, which a scaled font's exceeds by a part
        // of a pixel.
        const auto advance = QFontMetricsF(label->font()).horizontalAdvance(label->text());
        label->resize(std::max(label->width(), static_cast<int>(std::ceil(advance))), label->height());
        const Bounds at = labelBounds(layout.bounds, {label->width(), label->height()}, kDesignDpi);
        label->move(at.left, at.top);
        chain(edit, panelOrder_[host], layout.tabOrder);
        return keep(std::make_unique<QtEdit>(edit));
    }

    StatusBar& addStatusBar(const ControlSpec& layout,
                            const std::vector<StatusPanelSpec>& panels) override {
        auto* bar = new QFrame(window_.get());
        // Before its name, which may make its accessible object.
        bar->setProperty(kAccessibleRole, static_cast<int>(QAccessible::StatusBar));
        name(bar, layout);
        bar->setFocusPolicy(::Qt::NoFocus);
        std::vector<QLabel*> labels;
        const std::vector<int> edges = statusPartEdges(panels, kDesignDpi);
        for (std::size_t i = 0; i < panels.size(); ++i) {
            auto* label = new QLabel(q(panels[i].text), bar);
            ownFont(label);
            label->setObjectName(q(layout.name + "Panel" + std::to_string(i)));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(alignment(panels[i].alignment));
            const int left = i == 0 ? 0 : edges[i - 1];
            label->setGeometry(left, 0, edges[i] - left, layout.bounds.height);
            labels.push_back(label);
        }
        window_->place(bar, layout, true);
        return keep(std::make_unique<QtStatusBar>(bar, std::move(labels)));
    }

    QWidget* window() const { return window_.get(); }

    void showCentred() {
        if (centred_) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                QRect area = screen->availableGeometry();
                QSize outer = window_->size() + QSize(kAssumedFrame.width, kAssumedFrame.height);
                window_->move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
            }
        }
        window_->show();
    }

    static QWidget* widgetOf(Control& control) {
        if (auto* c = dynamic_cast<QtControl<Panel>*>(&control)) return c->widget();
        throw std::invalid_argument("control does not belong to the Qt backend");
    }

private:
    void name(QWidget* widget, const ControlSpec& layout) {
        ownFont(widget);
        widget->setObjectName(q(layout.name));
        if (!layout.accessibleName.empty()) widget->setAccessibleName(q(layout.accessibleName));
        if (!layout.hint.empty()) widget->setToolTip(q(layout.hint));
        if (layout.tabOrder < 0) widget->setFocusPolicy(::Qt::NoFocus);
    }

    // The window's font, given to each control itself: under a style
    // sheet of the application's a control would take the application's
    // font instead of its window's.
    void ownFont(QWidget* widget) const { widget->setFont(window_->font()); }

    template <typename T>
    T& keep(std::unique_ptr<T> control) {
        T& kept = *control;
        controls_.push_back(std::move(control));
        return kept;
    }

    // Focus moves in the order of (parent's tab order, own tab order).
    void chain(QWidget* widget, int outer, int inner) {
        if (outer < 0 && inner < 0) return;
        tabs_.push_back({outer, inner, widget});
        std::stable_sort(tabs_.begin(), tabs_.end(), [](const Tab& a, const Tab& b) {
            return std::pair(a.outer, a.inner) < std::pair(b.outer, b.inner);
        });
        for (std::size_t i = 1; i < tabs_.size(); ++i) {
            QWidget::setTabOrder(tabs_[i - 1].widget, tabs_[i].widget);
        }
    }

    struct Tab {
        int outer;
        int inner;
        QWidget* widget;
    };

    Application& app_;
    std::unique_ptr<FormWidget> window_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<QWidget*, int> panelOrder_;
    std::vector<Tab> tabs_;
    bool centred_ = false;
};

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

// A widget of ours reports the role its kAccessibleRole property names.
QAccessibleInterface* roleAccessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant named = widget ? widget->property(kAccessibleRole) : QVariant();
    if (!named.isValid()) return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(named.toInt()));
}

Colour toColour(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// A disabled text that the desktop's palette would hide shows halfway
// between its enabled colour and its background instead, as Windows
// shows a grey text that equals its face. Qt makes a desktop's disabled
// texts from shades of its button colour, which black or white lacks.
QPalette withDisabledTextsShown(QPalette palette) {
    constexpr double kLeast = 3.0;  // WCAG's least for a control's parts
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::ButtonText, QPalette::Button}, {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base}};
    for (const auto& [text, back] : pairs) {
        const QColor background = palette.color(QPalette::Disabled, back);
        if (contrastRatio(toColour(palette.color(QPalette::Disabled, text)), toColour(background)) >= kLeast) continue;
        const QColor enabled = palette.color(QPalette::Active, text);
        palette.setColor(QPalette::Disabled, text,
                         QColor((enabled.red() + background.red()) / 2, (enabled.green() + background.green()) / 2,
                                (enabled.blue() + background.blue()) / 2));
    }
    return palette;
}

Palette toPalette(const QPalette& palette) {
    Palette out;
    const std::pair<const char*, QPalette::ColorRole> roles[] = {
        {"Window", QPalette::Window}, {"WindowText", QPalette::WindowText}, {"Base", QPalette::Base},
        {"Text", QPalette::Text},     {"Button", QPalette::Button},         {"ButtonText", QPalette::ButtonText},
    };
    for (const auto& [name, colourRole] : roles) {
        out[name] = toColour(palette.color(QPalette::Active, colourRole));
    }
    return out;
}

// The platform's palette, whatever the application has set: Qt resolves
// a palette that sets no role of its own wholly from the platform's.
QPalette platformPalette() {
    const QPalette current = QApplication::palette();
    QPalette probe;
    probe.setColor(QPalette::Window, ::Qt::red);  // a palette of its own
    probe.setResolveMask(0);
    QApplication::setPalette(probe);
    const QPalette platform = QApplication::palette();
    QApplication::setPalette(current);
    return platform;
}

}  // namespace

// Sees the desktop's theme change, which Qt tells every window and widget
// alike, and looks at the desktop again once for them all.
class QtApplication::ThemeWatch final : public QObject {
public:
    explicit ThemeWatch(QtApplication& app) : app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ThemeChange && !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    app_.desktopChanged();
                },
                ::Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QtApplication& app_;
    bool pending_ = false;
};

QtApplication::QtApplication(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)), themeWatch_(std::make_unique<ThemeWatch>(*this)) {
    app_->installEventFilter(themeWatch_.get());
    static const bool factory = (QAccessible::installFactory(roleAccessible), true);
    (void)factory;
}

QtApplication::~QtApplication() = default;

void QtApplication::setMainWindowHook(std::function<void(QWidget*)> hook) {
    mainWindowHook_ = std::move(hook);
}

void QtApplication::initialize() {
    QApplication::setQuitOnLastWindowClosed(true);
}

bool QtApplication::trySetStyle(const std::string& name) {
    for (const Look& look : carriedStyles()) {
        if (!sameStyleName(look.name, name)) continue;
        look_ = look;
        applyLook();
        return true;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    q(styleNotFoundText(name)), QMessageBox::Close, dialogParent());
    box.setObjectName(QStringLiteral("styleNotFound"));
    box.exec();
    return false;
}

void QtApplication::setSystemColours(bool always) {
    always_ = always;
    applyLook();
}

void QtApplication::setDesktopPalette(std::function<QPalette()> source) { desktopSource_ = std::move(source); }

void QtApplication::desktopChanged() { applyLook(); }

QPalette QtApplication::desktopPalette() const { return desktopSource_ ? desktopSource_() : platformPalette(); }

void QtApplication::applyLook() {
    // No style chosen and none refused: the toolkit's own look stays.
    if (!look_ && !always_ && !systemColours_) return;
    const QPalette desktop = desktopPalette();
    systemColours_ = always_ || !look_ || isHighContrast(toPalette(desktop));
    if (systemColours_) {
        // The palette first: a sheet takes the palette it finds.
        QApplication::setPalette(withDisabledTextsShown(desktop));
        app_->setStyleSheet(QString::fromLatin1(kSystemColoursSheet));
        return;
    }
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(paletteOf(*look_));
    app_->setStyleSheet(q(look_->sheet));
}

std::unique_ptr<Form> QtApplication::createForm(const FormSpec& layout) {
    return std::make_unique<QtForm>(*this, layout);
}

void QtApplication::run(Form& mainForm) {
    auto& form = dynamic_cast<QtForm&>(mainForm);
    if (mainWindowHook_) mainWindowHook_(form.window());
    form.showCentred();
    QApplication::exec();
}

void QtApplication::showMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), q(text),
                    QMessageBox::Ok, dialogParent());
    box.setObjectName(QStringLiteral("message"));
    box.exec();
}

void QtApplication::showException(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), q(text),
                    QMessageBox::Ok, dialogParent());
    box.setObjectName(QStringLiteral("exception"));
    box.exec();
}

void QtApplication::beginBusy() { QGuiApplication::setOverrideCursor(QCursor(::Qt::WaitCursor)); }

void QtApplication::endBusy() { QGuiApplication::restoreOverrideCursor(); }

QWidget* QtApplication::widgetOf(Form& form) { return dynamic_cast<QtForm&>(form).window(); }

}  // namespace Zorv::Ui::Qt
