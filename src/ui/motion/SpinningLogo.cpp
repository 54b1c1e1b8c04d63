/*
 * Turns a coin-shaped link button once when the pointer enters and reports clicks as
 * openWebsite(). spin() raises the target angle, and the animation or a single step carries the
 * drawn angle there through setAngle(), which repaints. A separate timer, not the animation,
 * decides when the next turn may start.
 */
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
    , m_logoHeight(height)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_turn.setDuration(turnMs);
    m_turn.setEasingCurve(Easing::cubicBezier(QPointF(0.45, 0), QPointF(0.2, 1)));
    connect(&m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setAngle(value.toDouble()); });

    // The pause before the next turn may start runs on its own clock, not on the animation's end,
    // so a skipped turn (reduced motion) keeps the same rhythm.
    m_cooldown.setSingleShot(true);
    m_cooldown.setInterval(turnMs);
    connect(&m_cooldown, &QTimer::timeout, this, [this] { m_spinning = false; });

    connect(this, &QAbstractButton::clicked, this, [this] {
        // Until a valid address is set, a click emits clicked() but no openWebsite().
        if (m_website.isValid())
            Q_EMIT openWebsite(m_website);
    });
}

void SpinningLogo::setWebsite(const QUrl &website)
{
    m_website = website;
    const QString text = LogoLink::addressText(website) + u" öffnen"_s;
    setToolTip(text);
    setAccessibleName(text);
}

void SpinningLogo::spin()
{
    if (m_spinning)
        return;
    m_spinning = true;
    // The target grows by whole turns, so it stays a multiple of 360 wherever the drawn angle is.
    m_targetAngle += 360;
    if (ReducedMotion::enabled()) {
        setAngle(m_targetAngle);
    } else {
        m_turn.stop();
        // The timer may fire just before the animation's last step; starting at m_angle then goes
        // from, say, 359 to 720 without a jump.
        m_turn.setStartValue(m_angle);
        m_turn.setEndValue(m_targetAngle);
        m_turn.start();
    }
    m_cooldown.start();
}

void SpinningLogo::setAngle(double angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    update();
}

QSize SpinningLogo::sizeHint() const
{
    const QSizeF size = CoinLogo::turningSize(m_logoHeight);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void SpinningLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CoinLogo::paintCoin(painter, QRectF(rect()).center(), m_angle, m_logoHeight);
    // Qt sets this attribute on the window when focus moves by keyboard, so focus gained by a
    // mouse click alone draws no ring.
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
    // Return and Enter click like Space does; skipping auto-repeat keeps a held key from starting
    // click after click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace lumen
