#include "SpinningLogo.h"

#include "Easing.h"
#include "LogoLink.h"
#include "ReducedMotion.h"
#include "ui/theme/LumenStyle.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

SpinningLogo::SpinningLogo(qreal height, QWidget *parent)
    : QAbstractButton(parent)
    , logoHeight_(height)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    turn_.setDuration(turnMs);
    turn_.setEasingCurve(Easing::cubicBezier(QPointF(0.45, 0), QPointF(0.2, 1)));
    connect(&turn_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setAngle(value.toDouble()); });

    // The pause before the next turn may start runs on its own clock, not on the animation's end,
    // so a skipped turn (reduced motion) keeps the same rhythm.
    cooldown_.setSingleShot(true);
    cooldown_.setInterval(turnMs);
    connect(&cooldown_, &QTimer::timeout, this, [this] { spinning_ = false; });

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (website_.isValid())
            Q_EMIT openWebsite(website_);
    });
}

void SpinningLogo::setWebsite(const QUrl &website)
{
    website_ = website;
    const QString text = LogoLink::addressText(website) + u" öffnen"_s;
    setToolTip(text);
    setAccessibleName(text);
}

void SpinningLogo::spin()
{
    if (spinning_)
        return;
    spinning_ = true;
    targetAngle_ += 360;
    if (ReducedMotion::enabled()) {
        setAngle(targetAngle_);
    } else {
        turn_.stop();
        turn_.setStartValue(angle_);
        turn_.setEndValue(targetAngle_);
        turn_.start();
    }
    cooldown_.start();
}

void SpinningLogo::setAngle(double angle)
{
    if (angle == angle_)
        return;
    angle_ = angle;
    update();
}

QSize SpinningLogo::sizeHint() const
{
    const QSizeF size = CoinLogo::turningSize(logoHeight_);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void SpinningLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CoinLogo::paintCoin(painter, QRectF(rect()).center(), angle_, logoHeight_);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        LumenStyle::drawFocusRing(painter, QRectF(rect()), 3);
}

void SpinningLogo::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    spin();
}

void SpinningLogo::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace lumen
