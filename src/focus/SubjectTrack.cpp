#include "SubjectTrack.h"

#include "media/MediaProcessor.h"

#include <QImage>

#include <array>
#include <cmath>
#include <cstdlib>

namespace lumen {

namespace {

// A picture's look at a glance: its brightness as 16 × 9 cells and as a histogram of 16 bins.
struct Glance
{
    std::array<int, 16 * 9> cells{};
    std::array<double, 16> histogram{};
};

Glance glanceAt(const QImage &picture)
{
    Glance g;
    const QImage small = picture.convertToFormat(QImage::Format_Grayscale8)
                             .scaled(16, 9, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < 9; ++y) {
        const uchar *row = small.constScanLine(y);
        for (int x = 0; x < 16; ++x) {
            g.cells[size_t(y * 16 + x)] = row[x];
            g.histogram[size_t(row[x] / 16)] += 1.0 / (16 * 9);
        }
    }
    return g;
}

// A new scene changes both where things are and what tones the picture has; a pan or a walk changes
// the first, a light switched on mostly the second.
bool isCut(const Glance &before, const Glance &after)
{
    double cells = 0;
    for (size_t i = 0; i < before.cells.size(); ++i)
        cells += std::abs(before.cells[i] - after.cells[i]);
    cells /= double(before.cells.size());
    double tones = 0;
    for (size_t i = 0; i < before.histogram.size(); ++i)
        tones += std::abs(before.histogram[i] - after.histogram[i]);
    tones /= 2;
    return cells > 30 && tones > 0.3;
}

} // namespace

SubjectTrack SubjectTrack::part(double start, double end) const
{
    SubjectTrack kept{picture, std::max(from, start), std::min(to, end), {}};
    for (const Sample &sample : samples) {
        if (sample.time >= start - step / 2 && sample.time <= end)
            kept.samples.append(sample);
    }
    if (!kept.samples.isEmpty())
        kept.samples.first().cut = false;
    return kept;
}

std::optional<SubjectTrack> SubjectTrack::analyse(const QString &file, double from, double to,
                                                  const std::function<bool(double)> &progress)
{
    const double length = to > from ? to - from : MediaProcessor::videoDuration(file) - from;
    SubjectTrack track;
    track.from = from;
    track.to = from + std::max(0.0, length);
    const SubjectFinder finder;
    std::optional<Glance> last;
    bool stopped = false;
    MediaProcessor::sampleFrames(file, from, track.to, step, box, [&](double time, QImage picture) {
        Sample sample{time, std::nullopt, false};
        if (!picture.isNull()) {
            track.picture = QSizeF(picture.size());
            sample.subject = finder.find(picture);
            Glance glance = glanceAt(picture);
            sample.cut = last && isCut(*last, glance);
            last = glance;
        }
        track.samples.append(sample);
        if (progress && !progress(length > 0 ? std::clamp((time - from) / length, 0.0, 1.0) : 0)) {
            stopped = true;
            return false;
        }
        return true;
    });
    if (stopped || track.samples.isEmpty() || track.picture.isEmpty())
        return std::nullopt;
    return track;
}

} // namespace lumen
