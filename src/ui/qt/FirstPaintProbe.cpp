/*
 * Listens to the whole application's events for the first paint in one window, notes the time,
 * then reports and quits from a later turn of the event loop. Settings in the environment choose
 * the report.
 */
#include "ui/qt/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <utility>

namespace Zorv::Ui::Qt {

namespace {

// Reports once, after the first paint of the window it watches.
class FirstPaintHook final : public QObject {
public:
    FirstPaintHook(QWidget* window, QString screenshot, bool reportTime)
        : QObject(window), window_(window), screenshot_(std::move(screenshot)),
          reportTime_(reportTime) {
        // Opaque children may cover the whole window, which then gets no
        // paint event of its own: any paint inside it counts.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != window_ && !window_->isAncestorOf(widget))) return false;
        // Set before the timer starts, so further paints cannot queue a second report.
        done_ = true;
        auto painted = std::chrono::steady_clock::now().time_since_epoch();
        // The filter runs before the widget handles its paint, so the grab has to wait until this
        // event is over. The time is taken now, to leave that wait out.
        QTimer::singleShot(0, this, [this, painted] { finish(painted); });
        return false;
    }

private:
    void finish(std::chrono::steady_clock::duration painted) {
        QCoreApplication::instance()->removeEventFilter(this);
        if (reportTime_) {
            std::printf("first-paint-ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(painted).count()));
            std::fflush(stdout);
        }
        // An empty path skips the grab. A failed save is only reported; the program quits all the
        // same.
        if (!screenshot_.isEmpty() && !window_->grab().save(screenshot_, "PNG")) {
            std::fprintf(stderr, "cannot write the screenshot %s\n", screenshot_.toLocal8Bit().constData());
        }
        QCoreApplication::quit();
    }

    QWidget* window_;
    QString screenshot_;
    bool reportTime_;
    bool done_ = false;
};

}  // namespace

void watchFirstPaintFromEnvironment(QWidget* window) {
    QString screenshot = qEnvironmentVariable("ZORV_UI_SCREENSHOT");
    // Being set is enough, so even the value 0 asks for the time.
    bool reportTime = qEnvironmentVariableIsSet("ZORV_UI_FIRST_PAINT");
    if (screenshot.isEmpty() && !reportTime) return;
    // The window is the hook's QObject parent and deletes it.
    new FirstPaintHook(window, screenshot, reportTime);
}

}  // namespace Zorv::Ui::Qt
