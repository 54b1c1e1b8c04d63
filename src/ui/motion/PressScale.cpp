/*
 * Eases a progress value between 0 and 1 and derives both the scale and the centred transform from
 * it, emitting changed() at each step.
 */
#include "PressScale.h"

#include "Easing.h"

#include <QRectF>

namespace lumen {

PressScale::PressScale(QObject *parent)
    : QObject(parent)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(Easing::easeOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        Q_EMIT changed();
    });
}

void PressScale::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    // From wherever the last change got to, so a quick tap does not jump.
    m_animation.stop();
    // A release at progress 0.4 runs from 0.4 to 0, still over the full duration.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(pressed ? 1.0 : 0.0);
    m_animation.start();
}

qreal PressScale::scale() const
{
    // Half way through, 1 - 0.02 * 0.5 gives 0.99.
    return 1 - (1 - pressedScale) * m_progress;
}

QTransform PressScale::transform(const QRectF &rect) const
{
    const qreal s = scale();
    const QPointF c = rect.center();
    // QTransform products apply left to right: centre to the origin, scale, then back.
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(s, s) *
           QTransform::fromTranslate(c.x(), c.y());
}

} // namespace lumen
