#pragma once

#include <QImage>

namespace lumen::Blur {

// Blurs a premultiplied ARGB32 image in place: three box passes per direction, which is
// indistinguishable from a Gaussian of standard deviation `sigma` (device pixels) for shadows and
// glows, at a cost that does not grow with the radius. Pixels outside the image count as transparent.
void gaussian(QImage &image, qreal sigma);

} // namespace lumen::Blur
