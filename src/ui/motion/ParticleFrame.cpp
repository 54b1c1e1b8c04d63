#include "ParticleFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumen {

namespace {

double fract(double x)
{
    return x - std::floor(x);
}

} // namespace

double ParticleFrame::hash(int i, int k)
{
    return fract(std::sin(i * 12.9898 + k * 78.233) * 43758.5453);
}

ParticleFrame ParticleFrame::compute(const Input &input)
{
    ParticleFrame frame;
    const double W = input.layerSize.width();
    const double H = input.layerSize.height();
    const double t = input.t;

    if (!input.reduceMotion) {
        const int n = input.hover ? risingHovered : risingIdle;
        // The dots start 4 px above the button's bottom edge and rise past its top.
        const double baseY = H / 2 + buttonHeight / 2 - 4;
        const double span = W - 60;
        const double rise = buttonHeight + 30;
        for (int i = 0; i < n; ++i) {
            const double rx = hash(i, 1);
            const double rb = hash(i, 2);
            const double ra = hash(i, 3);
            const double x0 = span * rx + 30;
            const double sway = std::sin((rx * 9 + t) * 0.9);
            const double u = ra * 1.2 + 0.6;
            const double period = rb * 2.6 + 2.2;
            const double p = fract((t + ra * 17) / period);
            // Fades in over the first sixth of its cycle, then out until it is gone at the top.
            const double a = (1 - p) * 0.9 * std::min(p * 6, 1.0);
            if (a <= 0.01 || u <= 0.05)
                continue;
            frame.dots[std::size_t(frame.risingCount++)] = {
                QPointF(x0 + sway * 6, baseY - (rb * 20 + rise) * p), u, i % 2 == 0 ? light : mid, a};
        }
    }

    // A press shows its burst even when the desktop asks for fewer animations.
    const double e = t - input.burstStart;
    if (!(e >= 0 && e < burstDuration))
        return frame;
    const double cx = W / 2;
    const double cy = H / 2;
    const double fall = 60 * e * e;
    for (int i = 0; i < burstDots; ++i) {
        const double r1 = hash(i, 6);
        const double life = r1 * 0.6 + 0.8;
        if (life <= e)
            continue;
        const double v = hash(i, 5) * 105 + 45;
        const double phi = hash(i, 4) * 2 * std::numbers::pi;
        const double r = r1 * 1.8 + 1;
        const double a = (1 - e / life) * 0.9;
        if (a <= 0.01 || r <= 0.05)
            continue;
        // Every dot drifts upwards at 30 px/s while gravity pulls it down.
        const QPointF center(v * std::cos(phi) * e + cx, (v * std::sin(phi) - 30) * e + cy + fall);
        frame.dots[std::size_t(frame.risingCount + frame.burstCount++)] = {center, r,
                                                                           i % 2 == 0 ? light : mid, a};
    }
    return frame;
}

} // namespace lumen
