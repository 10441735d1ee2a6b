// The data logger page: the recording interval, the channels to record, the
// instrument's clock and the critical levels; save, deferred read-back and
// memory erase. The clock pickers follow the computer's clock, or the
// instrument's once it has been read, until the operator changes them; a
// save while they follow sends the second the followed clock is in.
#pragma once

#include <optional>

#include "app/operation_runner.h"
#include "app/page.h"
#include "pages/clock.h"

class QTimer;

class LoggerPage : public Page {
public:
    LoggerPage(PageContext& context, QWidget* parent);

    void fillDefaults();
    void saveSettings();
    // The deferred read: done(false) to be run again at the next tick.
    void readLoggerSettings(OperationRunner::DeferredDone done);
    void eraseMemory(OperationRunner::DeferredDone done);
    // One step of the clock following.
    void followClock();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    // The pickers set from code, not by the operator.
    void showClock(const limer::pages::ClockDateTime& shown);
    void stopFollowing();
    // The pickers follow the clock again from now, showing it at once.
    void followAgain();
    // Whether the pickers show a clock set by hand: in italics, with a
    // tooltip (which a screen reader reads as their description) saying so.
    void showSetByHand(bool byHand);

    QTimer* clockTimer_;
    int readAttempts_ = 0;  // runs of the current read
    std::optional<limer::pages::InstrumentClock> instrumentClock_;  // as last read
};
