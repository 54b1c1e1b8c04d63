/*
 * Draws a button's shadow and dots on a widget larger than the button, reading hover progress,
 * press scale and particle frame from the button at each paint.
 */
#include "ParticleLayer.h"

#include "ParticleButton.h"

#include <QPainter>

namespace lumen {

ParticleLayer::ParticleLayer(ParticleButton *button)
    : m_button(button)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("particleLayer"));
}

QRect ParticleLayer::geometryFor(const QRect &buttonRect)
{
    return buttonRect.adjusted(-horizontalReach, -verticalReach, horizontalReach, verticalReach);
}

void ParticleLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The button's corner sits at (30, 40) in layer coordinates, undoing geometryFor()'s outward
    // shift.
    const QRectF buttonRect(QPointF(horizontalReach, verticalReach), QSizeF(m_button->size()));
    m_painter.paintButtonShadow(painter, buttonRect, m_button->hoverProgress(), m_button->pressScale());
    m_painter.paintDots(painter, m_button->frame());
}

} // namespace lumen
