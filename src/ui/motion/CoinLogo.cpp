#include "CoinLogo.h"

#include "Artwork.h"
#include "LogoText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace lumen {

CoinLogo::CoinLogo(qreal logoHeight, QWidget *parent)
    : QWidget(parent)
    , m_logoHeight(logoHeight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CoinLogo::setAngle(double angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    update();
}

void CoinLogo::setLogoHeight(qreal height)
{
    if (height == m_logoHeight)
        return;
    m_logoHeight = height;
    updateGeometry();
    update();
}

CoinLogo::Face CoinLogo::face(double angle)
{
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360;
    return a > 90 && a < 270 ? Face::back : Face::front;
}

CoinLogo::FaceLook CoinLogo::faceLook(Face face, qreal height)
{
    const bool front = face == Face::front;
    const QString artwork = front ? u"logo"_s : u"mark"_s;
    FaceLook look;
    if (Artwork::has(artwork)) {
        look.artwork = artwork;
        look.size = Artwork::sizeForHeight(artwork, front ? height : 1.05 * height);
    } else {
        look.text = front ? u"BRIGHTFIN"_s : u"BF"_s;
        look.textPixelSize = (front ? 0.6 : 0.8) * height;
        look.size = LogoText::size(look.text, look.textPixelSize);
    }
    return look;
}

QSizeF CoinLogo::coinSize(qreal height)
{
    const QSizeF front = faceLook(Face::front, height).size;
    const QSizeF back = faceLook(Face::back, height).size;
    return QSizeF(std::max(front.width(), back.width()), std::max(front.height(), back.height()));
}

QSizeF CoinLogo::turningSize(qreal height)
{
    // The near edge sits half a width closer; with the eye at (larger side ÷ perspective) it grows
    // by at most 1 / (1 − perspective / 2) in height and a few per cent in width.
    const QSizeF coin = coinSize(height);
    return QSizeF(coin.width() * 1.03, coin.height() / (1 - perspective / 2));
}

void CoinLogo::paintCoin(QPainter &painter, QPointF center, double angle, qreal height)
{
    const Face shown = face(angle);
    const FaceLook look = faceLook(shown, height);
    const QSizeF coin = coinSize(height);
    const double radians = angle * std::numbers::pi / 180;
    const double c = std::cos(radians);
    if (std::abs(c) < 1e-6 || coin.isEmpty())
        return; // edge-on: nothing to see
    const double s = std::sin(radians);
    const double eye = std::max(coin.width(), coin.height()) / perspective;
    // A turn about the vertical axis seen from `eye` in front of the coin: x' = x·cos / w, y' = y / w
    // with w = 1 − x·sin / eye.
    const QTransform turn(c, 0, -s / eye, 0, 1, 0, 0, 0, 1);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(turn * QTransform::fromTranslate(center.x(), center.y()) *
                              painter.worldTransform());
    if (shown == Face::back)
        painter.scale(-1, 1); // so the monogram reads the right way round when the coin shows its back
    const QRectF rect(QPointF(-look.size.width() / 2, -look.size.height() / 2), look.size);
    if (!look.artwork.isEmpty())
        Artwork::paint(painter, look.artwork, rect);
    else
        LogoText::paint(painter, look.text, look.textPixelSize, rect);
    painter.restore();
}

QSize CoinLogo::sizeHint() const
{
    const QSizeF size = turningSize(m_logoHeight);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void CoinLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCoin(painter, QRectF(rect()).center(), m_angle, m_logoHeight);
}

} // namespace lumen
