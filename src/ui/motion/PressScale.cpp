#include "PressScale.h"

#include "Easing.h"

#include <QRectF>

namespace lumen {

PressScale::PressScale(QObject *parent)
    : QObject(parent)
{
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(Easing::easeOut());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toReal();
        Q_EMIT changed();
    });
}

void PressScale::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    // From wherever the last change got to, so a quick tap does not jump.
    animation_.stop();
    animation_.setStartValue(progress_);
    animation_.setEndValue(pressed ? 1.0 : 0.0);
    animation_.start();
}

qreal PressScale::scale() const
{
    return 1 - (1 - pressedScale) * progress_;
}

QTransform PressScale::transform(const QRectF &rect) const
{
    const qreal s = scale();
    const QPointF c = rect.center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(s, s) *
           QTransform::fromTranslate(c.x(), c.y());
}

} // namespace lumen
