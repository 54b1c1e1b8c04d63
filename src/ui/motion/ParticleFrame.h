#pragma once

#include "ui/theme/Theme.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <limits>

namespace lumen {

// One filled circle of a particle frame, in the layer's coordinates (origin top-left, y down).
struct ParticleDot
{
    QPointF center;
    qreal radius = 0;
    QColor color;
    qreal opacity = 0;
};

// Everything the publish button's particle layer draws in one frame, computed afresh from the time:
// the layer keeps no particles between frames, every dot is a pure function of its index and `t`.
// The dots live in a fixed array, so computing a frame never touches the heap.
class ParticleFrame
{
public:
    static constexpr qreal buttonHeight = 44;
    static constexpr int risingIdle = 20;    // rising dots while the pointer is elsewhere
    static constexpr int risingHovered = 26; // … and while it is over the button
    static constexpr int burstDots = 40;
    static constexpr double burstDuration = 1.4; // seconds; no dot outlives this
    static constexpr int capacity = risingHovered + burstDots;

    // The three colours of the button; the dots use the first two, the gradient the last two.
    static constexpr QColor light = T::lavender;
    static constexpr QColor mid = T::purple2;
    static constexpr QColor deep = T::purple;

    // A burst start that lies before every frame, so no burst shows until the first press.
    static constexpr double noBurst = -std::numeric_limits<double>::infinity();

    struct Input
    {
        QSizeF layerSize;          // W × H of the layer: the button's size plus 60 × 80
        double t = 0;              // frame time, seconds since 2001-01-01 00:00 UTC
        bool hover = false;        // the pointer is over the button
        bool reduceMotion = false; // the desktop asks for fewer animations: no rising dots
        double burstStart = noBurst;
    };

    // The random-looking quantity of dot `i` in slot `k` (1…6), in [0, 1).
    [[nodiscard]] static double hash(int i, int k);

    [[nodiscard]] static ParticleFrame compute(const Input &input);

    [[nodiscard]] int size() const { return risingCount + burstCount; }
    [[nodiscard]] const ParticleDot *begin() const { return dots.data(); }
    [[nodiscard]] const ParticleDot *end() const { return dots.data() + size(); }
    [[nodiscard]] const ParticleDot &operator[](int index) const { return dots[std::size_t(index)]; }

    // Rising dots come first, then the burst.
    std::array<ParticleDot, capacity> dots{};
    int risingCount = 0;
    int burstCount = 0;
};

} // namespace lumen
