/*
 * Paints either a fill for a known fraction or a moving segment for an unknown one. Setting the
 * fraction, showing and hiding all lead to updateTimer(), which decides whether repaints are
 * needed. The timer only asks for frames; the segment's position comes from the clock, so late
 * frames do not slow it down.
 */
#include "ProgressStrip.h"

#include "ui/theme/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumen {

ProgressStrip::ProgressStrip(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void ProgressStrip::setFraction(std::optional<double> fraction)
{
    // Clamping comes before the comparison, so going from 1.2 to 1.5 counts as no change and
    // causes no repaint.
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    updateTimer();
    update();
}

QSize ProgressStrip::sizeHint() const
{
    return {120, barHeight};
}

QSize ProgressStrip::minimumSizeHint() const
{
    return {0, barHeight};
}

void ProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), barHeight);
    const qreal radius = barHeight / 2.0;
    painter.setBrush(T::well);
    painter.drawRoundedRect(track, radius, radius);

    QRectF fill;
    if (m_fraction) {
        fill = QRectF(0, 0, track.width() * *m_fraction, barHeight);
    } else {
        // A segment a third of the width enters on the left and leaves on the right.
        const qreal phase = double(m_clock.elapsed() % sweepMs) / sweepMs;
        const qreal segment = track.width() / 3;
        // At a width of 120 the segment is 40 wide: it starts at -40, stands at 40 after 700 ms
        // and nears 120 at the end, so the jump back happens out of sight.
        const qreal left = -segment + phase * (track.width() + segment);
        fill = QRectF(left, 0, segment, barHeight).intersected(track);
    }
    if (fill.width() <= 0)
        return;
    painter.setBrush(T::purple2);
    painter.drawRoundedRect(fill, radius, radius);
}

void ProgressStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void ProgressStrip::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void ProgressStrip::updateTimer()
{
    const bool run = isIndeterminate() && isVisible();
    // A running timer is left alone, since start() would begin its interval again.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

} // namespace lumen
