/*
 * Turns a format and a focus into pixel geometry: cropRect() fits a window of the wanted aspect
 * into the source in floating point, and widenedToPixels() rounds such a window outwards.
 */
#include "CropRule.h"

#include <algorithm>
#include <cmath>

namespace lumen {

QSize outputSize(Ratio ratio)
{
    switch (ratio) {
    case Ratio::portrait:
        return {1080, 1920};
    case Ratio::feed:
        return {1080, 1350};
    case Ratio::square:
        return {1080, 1080};
    case Ratio::wide:
        return {1920, 1080};
    }
    Q_UNREACHABLE();
    return {};
}

QRectF cropRect(QSizeF source, double aspect, QPointF focus)
{
    const double w = source.width();
    const double h = source.height();
    double cw = w;
    double ch = w / aspect;
    // A 1920×1080 source at aspect 1 keeps its full height: the window is 1080×1080, the
    // horizontal margin 840, and focus x 0.5 puts the left edge at 420.
    if (w / h > aspect) {
        cw = aspect * h;
        ch = h;
    }
    // NaN counts as 0, like any value that is not above 0.
    const auto clamp = [](double v) {
        return v > 0 ? std::min(v, 1.0) : 0.0;
    };
    return {(w - cw) * clamp(focus.x()), (h - ch) * clamp(focus.y()), cw, ch};
}

QSizeF windowShare(QSizeF source, double aspect)
{
    const QRectF window = cropRect(source, aspect, {0.5, 0.5});
    return {window.width() / source.width(), window.height() / source.height()};
}

// Floating-point error can push an edge one pixel outside the source, so exportImage() intersects
// the result with the picture.
QRect widenedToPixels(const QRectF &rect)
{
    const int left = int(std::floor(rect.left()));
    const int top = int(std::floor(rect.top()));
    const int right = int(std::ceil(rect.left() + rect.width()));
    const int bottom = int(std::ceil(rect.top() + rect.height()));
    return {left, top, right - left, bottom - top};
}

} // namespace lumen
