// How tests drive the window. A test builds MainWindow over a transport it
// holds (usually a SimTransport with simulated instruments), holds the
// window's timers so that nothing ticks by itself, fires each tick by hand,
// waits until the device worker is idle, and finds every control by its
// objectName. Nothing here is part of the program.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/main_window.h"
#include "app/operation_runner.h"

namespace seam {

// The window's timers, by objectName.
inline constexpr const char* kDiscoveryTimer = "Timer1";  // looks for the instrument
inline constexpr const char* kBusyTimer = "TimerLoadGIF";  // runs the deferred operations
inline constexpr const char* kClockTimer = "TimerDateTime";  // the clock pickers follow a clock

inline QTimer* Timer(const QWidget& window, const char* name)
{
    return window.findChild<QTimer*>(QString::fromLatin1(name));
}

// Keeps the window's three timers from ticking by themselves: they start,
// stop and keep their intervals as the program sets them, but their ticks
// come only from Tick.
class HeldTimers : public QObject {
public:
    explicit HeldTimers(QWidget& window) : QObject(&window)
    {
        for (const char* name : {kDiscoveryTimer, kBusyTimer, kClockTimer})
            Timer(window, name)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

// One tick of the timer: what its timeout does, now.
inline void Tick(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }

// Processes events until done() holds; false when timeoutMs passed first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

// Until every operation and discovery handed to the device worker has run
// and its result has been applied to the window.
inline bool WaitForIdle(MainWindow& window, int timeoutMs = 30000)
{
    return WaitUntil([&window] { return window.operations().idle(); }, timeoutMs);
}

}  // namespace seam
