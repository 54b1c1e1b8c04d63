#include "ParticleLayer.h"

#include "ParticleButton.h"

#include <QPainter>

namespace lumen {

ParticleLayer::ParticleLayer(ParticleButton *button)
    : button_(button)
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
    const QRectF buttonRect(QPointF(horizontalReach, verticalReach), QSizeF(button_->size()));
    painter_.paintButtonShadow(painter, buttonRect, button_->hoverProgress(), button_->pressScale());
    painter_.paintDots(painter, button_->frame());
}

} // namespace lumen
