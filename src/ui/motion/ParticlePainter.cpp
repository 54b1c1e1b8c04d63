#include "ParticlePainter.h"

#include "Blur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumen {

namespace {

// Room around the button for the widest shadow: three standard deviations plus its offset.
constexpr qreal shadowPadding =
    3 * ParticlePainter::hoveredShadow.blur + ParticlePainter::hoveredShadow.offsetY;
// Wide enough that the middle column of its shadow sees the full blur on both sides; wider buttons
// repeat that column instead of blurring again, so resizing the window stays cheap.
constexpr int coreWidth =
    int(2 * 3 * ParticlePainter::hoveredShadow.blur + 2 * ParticlePainter::cornerRadius + 2);

// Blur radii are given as a shadow's "radius"; the blur's standard deviation equals it.
qreal sigmaOf(qreal blurRadius)
{
    return blurRadius;
}

QPainterPath buttonShape(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, ParticlePainter::cornerRadius, ParticlePainter::cornerRadius);
    return path;
}

} // namespace

ParticlePainter::ParticlePainter()
    : m_lightBrush(ParticleFrame::light)
    , m_midBrush(ParticleFrame::mid)
{}

const QImage &ParticlePainter::glow(qreal radius, qreal dpr)
{
    if (dpr != m_glowDpr) {
        m_glows = {};
        m_glowDpr = dpr;
    }
    const int bucket = std::clamp(int(std::lround(radius * 10)), 1, glowBuckets) - 1;
    QImage &image = m_glows[std::size_t(bucket)];
    if (image.isNull()) {
        const qreal r = (bucket + 1) / 10.0;
        const qreal sigma = sigmaOf(glowBlur) * dpr;
        const int side = int(std::ceil(2 * (r * dpr + 3 * sigma))) + 2;
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ParticleFrame::mid);
            p.drawEllipse(QPointF(side / 2.0, side / 2.0), r * dpr, r * dpr);
        }
        Blur::gaussian(image, sigma);
        image.setDevicePixelRatio(dpr);
    }
    return image;
}

void ParticlePainter::paintDots(QPainter &painter, const ParticleFrame &frame)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal baseOpacity = painter.opacity();
    for (const ParticleDot &dot : frame) {
        painter.setOpacity(baseOpacity * dot.opacity);
        // One copy of a ready picture per dot: rasterising 66 antialiased circles every frame cost
        // more than everything else the layer draws.
        const QImage &picture = sprite(dot.color == ParticleFrame::light, dot.radius, dpr);
        const qreal half = picture.width() / dpr / 2;
        painter.drawImage(dot.center - QPointF(half, half), picture);
    }
    painter.restore();
}

const QImage &ParticlePainter::sprite(bool light, qreal radius, qreal dpr)
{
    if (dpr != m_spriteDpr) {
        m_sprites = {};
        m_spriteDpr = dpr;
    }
    const int bucket = std::clamp(int(std::lround(radius * 10)), 1, glowBuckets) - 1;
    QImage &image = m_sprites[std::size_t(bucket + (light ? glowBuckets : 0))];
    if (image.isNull()) {
        // The glow goes under the dot, the way a drop shadow sits under what casts it.
        image = glow(radius, dpr).copy();
        image.setDevicePixelRatio(dpr);
        const qreal r = (bucket + 1) / 10.0;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(light ? m_lightBrush : m_midBrush);
        const qreal centre = image.width() / dpr / 2;
        p.drawEllipse(QPointF(centre, centre), r, r);
    }
    return image;
}

QImage ParticlePainter::renderShadow(const ShadowLook &look, QSize buttonSize, qreal dpr) const
{
    const QSizeF logical(buttonSize.width() + 2 * shadowPadding, buttonSize.height() + 2 * shadowPadding);
    QImage image(QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF button(QPointF(shadowPadding, shadowPadding), QSizeF(buttonSize));
    {
        QPainter p(&image);
        p.scale(dpr, dpr);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(buttonShape(button.translated(0, look.offsetY)),
                   QColor::fromRgbF(ParticleFrame::deep.redF(), ParticleFrame::deep.greenF(),
                                    ParticleFrame::deep.blueF(), float(look.opacity)));
    }
    Blur::gaussian(image, sigmaOf(look.blur) * dpr);
    {
        // Under the opaque button the shadow is invisible anyway; cutting it out lets the layer, which
        // lies above the button, draw the shadow without darkening it.
        QPainter p(&image);
        p.scale(dpr, dpr);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(buttonShape(button), Qt::black);
    }
    return image;
}

const QImage &ParticlePainter::shadow(int which, QSize buttonSize, qreal dpr)
{
    Shadow &cached = m_shadows[std::size_t(which)];
    if (cached.buttonSize == buttonSize && cached.dpr == dpr && !cached.image.isNull())
        return cached.image;
    const ShadowLook &look = which == 0 ? restingShadow : hoveredShadow;
    cached.buttonSize = buttonSize;
    cached.dpr = dpr;
    if (buttonSize.width() <= coreWidth) {
        cached.image = renderShadow(look, buttonSize, dpr);
    } else {
        Shadow &core = m_shadowCores[std::size_t(which)];
        const QSize coreSize(coreWidth, buttonSize.height());
        if (core.buttonSize != coreSize || core.dpr != dpr || core.image.isNull())
            core = {renderShadow(look, coreSize, dpr), coreSize, dpr};
        // Left half and right half of the narrow shadow, and its middle column repeated in between.
        const int outWidth = int(std::ceil((buttonSize.width() + 2 * shadowPadding) * dpr));
        const int coreW = core.image.width();
        const int left = coreW / 2;
        const int right = coreW - left - 1;
        QImage out(outWidth, core.image.height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < out.height(); ++y) {
            const auto *src = reinterpret_cast<const quint32 *>(core.image.constScanLine(y));
            auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
            std::memcpy(dst, src, std::size_t(left) * 4);
            std::fill(dst + left, dst + outWidth - right, src[left]);
            std::memcpy(dst + outWidth - right, src + coreW - right, std::size_t(right) * 4);
        }
        cached.image = out;
    }
    cached.image.setDevicePixelRatio(dpr);
    return cached.image;
}

void ParticlePainter::paintButtonShadow(QPainter &painter, const QRectF &buttonRect, qreal hover, qreal scale)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QSize size = buttonRect.size().toSize();
    if (size.isEmpty())
        return;
    painter.save();
    if (scale != 1) {
        const QPointF c = buttonRect.center();
        painter.translate(c);
        painter.scale(scale, scale);
        painter.translate(-c);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    const QPointF origin = buttonRect.topLeft() - QPointF(shadowPadding, shadowPadding);
    hover = std::clamp(hover, 0.0, 1.0);
    // Between the two looks the shadow cross-fades, which reads as the blur and offset growing.
    const qreal baseOpacity = painter.opacity();
    if (hover < 1) {
        painter.setOpacity(baseOpacity * (1 - hover));
        painter.drawImage(origin, shadow(0, size, dpr));
    }
    if (hover > 0) {
        painter.setOpacity(baseOpacity * hover);
        painter.drawImage(origin, shadow(1, size, dpr));
    }
    painter.restore();
}

} // namespace lumen
