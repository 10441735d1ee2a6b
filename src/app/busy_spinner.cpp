#include "app/busy_spinner.h"
#include "app/timings.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kStepDegrees = 9;  // one turn in 40 frames, 1.6 s
constexpr int kArcSpan = 100;  // degrees
constexpr int kRadius = 34;
constexpr qreal kPenWidth = 3.0;

// The circle the arc runs on, in the middle of a picture of that size.
QRectF ArcCircle(QSize picture)
{
    return {picture.width() / 2.0 - kRadius, picture.height() / 2.0 - kRadius, 2.0 * kRadius, 2.0 * kRadius};
}
}  // namespace

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent), frameTimer_(new QTimer(this))
{
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_->setInterval(timings::kSpinnerFrame);
    connect(frameTimer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + kStepDegrees) % 360;
        update();
    });
}

bool BusySpinner::animating() const { return frameTimer_->isActive(); }

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x33, 0x33, 0x33));
    pen.setWidthF(kPenWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF circle = ArcCircle(size());
    // Qt counts angles counter-clockwise in 1/16 degree; turn clockwise.
    p.drawArc(circle, -angle_ * 16, kArcSpan * 16);
}

void BusySpinner::showEvent(QShowEvent*) { frameTimer_->start(); }

void BusySpinner::hideEvent(QHideEvent*) { frameTimer_->stop(); }

QPoint SpinnerPosition(QSize outer, QSize picture)
{
    return {outer.width() / 2 - picture.width() / 2 - 5, outer.height() / 2 - picture.height() / 2 - 25};
}
