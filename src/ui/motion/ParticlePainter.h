#pragma once

#include "ParticleFrame.h"

#include <QBrush>
#include <QImage>
#include <QRectF>

#include <array>

class QPainter;

namespace lumen {

// Draws what the publish button's particle layer shows: the button's soft drop shadow and the glowing
// dots of a ParticleFrame. Glows and shadows are blurred once into cached images, so a frame costs a
// few dozen small image blits and ellipses, never a blur.
class ParticlePainter
{
public:
    // The glow under every dot: a drop shadow in `mid` with blur radius 3 and no offset.
    static constexpr qreal glowBlur = 3;
    static constexpr qreal cornerRadius = 11;

    // The two looks of the button's shadow, in `deep`; hovering blends from the first to the second.
    struct ShadowLook
    {
        qreal opacity;
        qreal blur;
        qreal offsetY;
    };
    static constexpr ShadowLook restingShadow{0.55, 11, 4};
    static constexpr ShadowLook hoveredShadow{0.75, 15, 6};

    ParticlePainter();

    // Every dot of the frame with its glow, in the painter's coordinates (the layer's).
    void paintDots(QPainter &painter, const ParticleFrame &frame);

    // The button's drop shadow around `buttonRect`, with the button's own shape left clear so it never
    // darkens the button. `hover` (0…1) blends the resting into the hovered look; `scale` is the press
    // scale, about the button's centre, so the shadow shrinks with the button.
    void paintButtonShadow(QPainter &painter, const QRectF &buttonRect, qreal hover, qreal scale);

private:
    static constexpr int glowBuckets = 32; // radii 0.1 … 3.2 in steps of 0.1

    struct Shadow
    {
        QImage image;     // device pixels, devicePixelRatio set
        QSize buttonSize; // logical
        qreal dpr = 0;
    };

    const QImage &glow(qreal radius, qreal dpr);
    // The glow with its dot on top, per colour and radius step.
    const QImage &sprite(bool light, qreal radius, qreal dpr);
    const QImage &shadow(int which, QSize buttonSize, qreal dpr);
    QImage renderShadow(const ShadowLook &look, QSize buttonSize, qreal dpr) const;

    QBrush m_lightBrush;
    QBrush m_midBrush;
    qreal m_glowDpr = 0;
    std::array<QImage, glowBuckets> m_glows;
    qreal m_spriteDpr = 0;
    std::array<QImage, 2 * glowBuckets> m_sprites;
    std::array<Shadow, 2> m_shadows;
    std::array<Shadow, 2> m_shadowCores; // narrow shadows that wide buttons are stretched from
};

} // namespace lumen
