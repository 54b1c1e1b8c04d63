#pragma once

#include "model/Ratio.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace lumen {

// The exact pixel size every medium is published in, per format.
[[nodiscard]] QSize outputSize(Ratio ratio);

// The crop window for a source of `source` pixels (upright), a format aspect (width ÷ height) and the
// focus. The window is as large as the format allows; the focus shares out the free margin: x is the
// part of the horizontal margin left of the window, y the part of the vertical margin above it, each
// clamped to 0…1. Shared by the image export, the video export and the crop stage.
[[nodiscard]] QRectF cropRect(QSizeF source, double aspect, QPointF focus);

// The crop window's share of the picture along each side (1 along a side it spans whole).
[[nodiscard]] QSizeF windowShare(QSizeF source, double aspect);

// The rectangle widened to whole pixels: left and top down, right and bottom up.
[[nodiscard]] QRect widenedToPixels(const QRectF &rect);

} // namespace lumen
