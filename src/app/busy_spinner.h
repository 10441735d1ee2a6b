// The busy picture: a thin dark arc turning on white, drawn frame by frame.
// It animates only while it is visible.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QTimer;

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 296;

    explicit BusySpinner(QWidget* parent = nullptr);
    bool animating() const;
    int angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* frameTimer_;
    int angle_ = 0;  // degrees
};

// Where the picture goes inside the busy panel: left = W/2 - w/2 - 5 and
// top = H/2 - h/2 - 25 with the window's outer size W x H and the picture's
// size w x h, each half truncated on its own.
QPoint SpinnerPosition(QSize outer, QSize picture);
