/*
 * Approximates a Gaussian blur with three running averages along every row and then along every
 * column. gaussian() gets the radii from boxRadii() and passes each line through boxLine(), with
 * two line buffers that trade places after each pass.
 */
#include "Blur.h"

#include <array>
#include <cmath>
#include <vector>

namespace lumen::Blur {

namespace {

// Widths of three boxes whose succession matches a Gaussian of `sigma` (the usual construction:
// two widths that differ by 2, mixed so the variances add up).
std::array<int, 3> boxRadii(qreal sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Box widths stay odd so that each box has a centre pixel and does not shift the image.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    // The first m boxes take the lower width. For sigma 2, ideal is about 4.12, the widths are 3
    // and 5, mIdeal is 1.5 and m is 2, which gives radii 1, 1 and 2.
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[std::size_t(i)] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass over a line of pixels; the four channels run side by side.
void boxLine(const quint32 *in, quint32 *out, int n, int r)
{
    const int width = 2 * r + 1;
    const int half = width / 2;
    int s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    const auto add = [&](quint32 p, int sign) {
        s0 += sign * int(p & 0xff);
        s1 += sign * int((p >> 8) & 0xff);
        s2 += sign * int((p >> 16) & 0xff);
        s3 += sign * int(p >> 24);
    };
    // Fills the window for x = 0. Pixels beyond the ends add nothing while the divisor stays the
    // full width, so edges fade towards transparent.
    for (int i = 0; i <= r && i < n; ++i)
        add(in[i], 1);
    for (int x = 0; x < n; ++x) {
        out[x] = quint32((s0 + half) / width) | quint32((s1 + half) / width) << 8 |
                 quint32((s2 + half) / width) << 16 | quint32((s3 + half) / width) << 24;
        // Slides the window on to x + 1. With r = 1 and x = 3, pixel 5 enters and pixel 2 leaves.
        // Pixels are read here after their output was written, so `in` and `out` must be different
        // buffers.
        if (x + r + 1 < n)
            add(in[x + r + 1], 1);
        if (x - r >= 0)
            add(in[x - r], -1);
    }
}

} // namespace

void gaussian(QImage &image, qreal sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    // boxLine() expects four 8-bit channels, and premultiplied colour keeps transparent pixels
    // from tinting their neighbours. The caller's image keeps this format afterwards.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::array<int, 3> radii = boxRadii(sigma);
    const int w = image.width();
    const int h = image.height();
    std::vector<quint32> a(std::size_t(std::max(w, h)));
    std::vector<quint32> b(a.size());

    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        std::copy(row, row + w, a.begin());
        for (const int r : radii) {
            boxLine(a.data(), b.data(), w, r);
            // The newest result is therefore in `a` after every pass, whatever the number of
            // passes.
            std::swap(a, b);
        }
        std::copy(a.begin(), a.begin() + w, row);
    }
    const qsizetype stride = image.bytesPerLine() / 4;
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            a[std::size_t(y)] = bits[y * stride + x];
        for (const int r : radii) {
            boxLine(a.data(), b.data(), h, r);
            std::swap(a, b);
        }
        for (int y = 0; y < h; ++y)
            bits[y * stride + x] = a[std::size_t(y)];
    }
}

} // namespace lumen::Blur
