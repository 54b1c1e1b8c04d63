#include "VideoExportPlan.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen::VideoExportPlan {

int frameRate(double nominal)
{
    if (!(nominal > 1))
        return 30;
    return std::clamp(int(std::round(nominal)), 24, 60);
}

qint64 sizeBound(double duration)
{
    // The encoder's figures (VideoExport): 20 Mbit/s cap with a two-second buffer, AAC at 128 kbit/s.
    constexpr double videoCap = 20'000'000;
    constexpr double buffer = 2 * videoCap;
    constexpr double sound = 128'000;
    const double bits = std::max(0.0, duration) * (videoCap + sound) + buffer;
    return qint64(std::ceil(bits / 8 * 1.02)) + 64 * 1024;
}

double fadeLength(double duration)
{
    return std::min(duration * 0.25, 1.5);
}

double musicGain(double t, double duration, double volume)
{
    const double fadeStart = std::max(0.0, duration - fadeLength(duration));
    if (t <= fadeStart)
        return volume;
    if (t >= duration)
        return 0;
    return volume * (duration - t) / (duration - fadeStart);
}

qint64 frameCount(double duration, int rate)
{
    return std::max<qint64>(1, qint64(std::ceil(duration * rate - 1e-9)));
}

QString uprightFilter(const Turn &t)
{
    // (x, y) ↦ (a·x + c·y, b·x + d·y), y downwards.
    if (t.a == 1 && t.d == 1)
        return {};
    if (t.a == -1 && t.d == 1)
        return u"hflip"_s;
    if (t.a == 1 && t.d == -1)
        return u"vflip"_s;
    if (t.a == -1 && t.d == -1)
        return u"hflip,vflip"_s;
    if (t.b == 1 && t.c == -1)
        return u"transpose=clock"_s;
    if (t.b == -1 && t.c == 1)
        return u"transpose=cclock"_s;
    if (t.b == 1 && t.c == 1)
        return u"transpose=cclock_flip"_s; // a mirror along the main diagonal
    return u"transpose=clock_flip"_s;      // along the other diagonal
}

QRectF storedRect(const Turn &t, QSizeF stored, const QRectF &upright)
{
    // Upright u = M·s + o with M = (a c; b d) and o the shift that brings the turned frame to (0, 0);
    // M is a signed permutation, so its inverse is its transpose.
    double ox = 0, oy = 0;
    for (const QPointF corner : {QPointF(stored.width(), 0), QPointF(0, stored.height()),
                                 QPointF(stored.width(), stored.height())}) {
        ox = std::min(ox, t.a * corner.x() + t.c * corner.y());
        oy = std::min(oy, t.b * corner.x() + t.d * corner.y());
    }
    const auto back = [&](QPointF u) {
        const double x = u.x() + ox, y = u.y() + oy;
        return QPointF(t.a * x + t.b * y, t.c * x + t.d * y);
    };
    return QRectF(back(upright.topLeft()), back(upright.bottomRight())).normalized();
}

bool pictureCutShort(double decodedEnd, double statedLength)
{
    if (!(statedLength > 0))
        return decodedEnd <= 0;
    const double allowed = std::min(0.1 * statedLength, 1.0);
    return decodedEnd < statedLength - allowed;
}

QRect storedWindow(const Picture &p)
{
    // Whole chroma samples: the window is rounded to within one sample of the exact crop and kept
    // inside the frame.
    const QRectF window = storedRect(p.turn, p.stored, p.crop);
    const QSize frame = p.stored.toSize();
    const auto snap = [](double v, int step) { return int(std::round(v / step)) * step; };
    const int sx = std::max(1, p.chroma.width()), sy = std::max(1, p.chroma.height());
    const int w = std::clamp(snap(window.width(), sx), 1, std::max(1, frame.width() / sx * sx));
    const int h = std::clamp(snap(window.height(), sy), 1, std::max(1, frame.height() / sy * sy));
    const int x = std::clamp(snap(window.x(), sx), 0, std::max(0, (frame.width() - w) / sx * sx));
    const int y = std::clamp(snap(window.y(), sy), 0, std::max(0, (frame.height() - h) / sy * sy));
    return {x, y, w, h};
}

QString pictureFilter(const Picture &p)
{
    const auto number = [](double v) {
        return QString::number(v, 'f', 6);
    };
    QStringList chain;
    if (p.hdr) {
        // Tone-map PQ/HLG to SDR BT.709 in linear light, so phone HDR clips do not come out grey.
        chain << u"zscale=t=linear:npl=100"_s << u"format=gbrpf32le"_s << u"zscale=p=bt709"_s
              << u"tonemap=hable:desat=0"_s << u"zscale=t=bt709:m=bt709:r=tv"_s;
    }
    if (p.stored.toSize() != p.coded) {
        chain << u"scale=w=%1:h=%2:flags=lanczos"_s.arg(p.stored.toSize().width())
                     .arg(p.stored.toSize().height())
              << u"setsar=1"_s;
    }
    const QRect window = storedWindow(p);
    const int w = window.width(), h = window.height();
    const int sx = std::max(1, p.chroma.width()), sy = std::max(1, p.chroma.height());
    // Named, so a moving window can be sent its place picture by picture.
    chain << u"crop@%1=w=%2:h=%3:x=%4:y=%5:exact=1"_s.arg(QLatin1StringView(cropFilterName))
                 .arg(w)
                 .arg(h)
                 .arg(window.x())
                 .arg(window.y());
    // zimg's Lanczos matches swscale's with every accuracy flag to 55 dB, at less cost than swscale's
    // plain Lanczos (a 4K phone clip scales in two thirds of the time). Chroma is taken as centred,
    // as swscale and the players' scalers take it. zimg needs whole chroma samples; a picture too
    // small for one falls back to swscale. zimg also needs both colour matrices named: the output is
    // BT.709, and so is a source by convention unless it is an SD one (RGB sources are known as such).
    const QSize scaled = p.turn.swapsSides() ? p.output.transposed() : p.output;
    if (w % sx == 0 && h % sy == 0) {
        chain << u"zscale=w=%1:h=%2:f=lanczos:cin=center:c=center:r=tv:min=%3:m=709"_s.arg(scaled.width())
                     .arg(scaled.height())
                     .arg(p.bt601 ? u"170m"_s : u"709"_s);
    } else {
        const QString matrix = p.bt601 ? u":in_color_matrix=bt601:out_color_matrix=bt709"_s : QString();
        chain << u"scale=w=%1:h=%2:flags=lanczos%3:out_range=tv"_s.arg(scaled.width())
                     .arg(scaled.height())
                     .arg(matrix);
    }
    const QString upright = uprightFilter(p.turn);
    if (!upright.isEmpty())
        chain << upright;
    chain << u"setsar=1"_s;
    // Constant frame rate from time zero, the last picture held until the end of the file.
    chain << u"fps=fps=%1:start_time=0"_s.arg(p.rate);
    chain << u"tpad=stop_mode=clone:stop_duration=%1"_s.arg(number(p.duration));
    // Counted in frames: a time limit would be rounded to the frame grid and could drop the last one.
    chain << u"trim=end_frame=%1"_s.arg(frameCount(p.duration, p.rate));
    chain << u"format=yuv420p"_s;
    return chain.join(u',');
}

} // namespace lumen::VideoExportPlan
