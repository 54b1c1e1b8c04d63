#include "SubjectTrack.h"

#include "media/MediaProcessor.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

namespace lumen {

namespace {

// A picture's look at a glance: its brightness as 16 × 9 cells, less their mean, so a change of
// exposure alone does not count.
constexpr int across = 16;
constexpr int down = 9;
using Glance = std::array<double, across * down>;

Glance glanceAt(const QImage &picture)
{
    Glance g{};
    const QImage small = picture.convertToFormat(QImage::Format_Grayscale8)
                             .scaled(across, down, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double mean = 0;
    for (int y = 0; y < down; ++y) {
        const uchar *row = small.constScanLine(y);
        for (int x = 0; x < across; ++x) {
            g[size_t(y * across + x)] = row[x];
            mean += row[x];
        }
    }
    mean /= double(g.size());
    for (double &cell : g)
        cell -= mean;
    return g;
}

// A new scene differs however the two glances are laid over each other; a pan or a walk differs
// little once they are shifted by the way the camera went. A tenth of the range apart in the best
// alignment tells them apart with a wide margin (a walk or a pan some 5, a cut some 45).
bool isCut(const Glance &before, const Glance &after)
{
    double best = std::numeric_limits<double>::max();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            double sum = 0;
            int cells = 0;
            for (int y = std::max(0, -dy); y < std::min(down, down - dy); ++y) {
                for (int x = std::max(0, -dx); x < std::min(across, across - dx); ++x) {
                    sum += std::abs(before[size_t(y * across + x)] - after[size_t((y + dy) * across + x + dx)]);
                    ++cells;
                }
            }
            best = std::min(best, sum / cells);
        }
    }
    return best > 25;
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
    // Looking at a picture costs several times its decoding: the pictures are looked at on every core
    // while the next ones are decoded, a few ahead at most.
    struct Look
    {
        std::optional<Subject> subject;
        Glance glance{};
    };
    QThreadPool lookers;
    lookers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const int ahead = 2 * lookers.maxThreadCount();
    std::deque<std::pair<double, QFuture<std::optional<Look>>>> pending;
    std::optional<Glance> last;
    bool stopped = false;
    const auto takeOldest = [&] {
        const auto [time, looking] = pending.front();
        const std::optional<Look> look = looking.result();
        pending.pop_front();
        Sample sample{time, std::nullopt, false};
        if (look) {
            sample.subject = look->subject;
            sample.cut = last && isCut(*last, look->glance);
            last = look->glance;
        }
        track.samples.append(sample);
    };
    MediaProcessor::sampleFrames(file, from, track.to, step, box, [&](double time, QImage picture) {
        if (!picture.isNull())
            track.picture = QSizeF(picture.size());
        pending.emplace_back(time, QtConcurrent::run(&lookers, [picture = std::move(picture)]() -> std::optional<Look> {
            if (picture.isNull())
                return std::nullopt;
            thread_local const SubjectFinder finder;
            return Look{finder.find(picture), glanceAt(picture)};
        }));
        while (int(pending.size()) > ahead)
            takeOldest();
        if (progress && !progress(length > 0 ? std::clamp((time - from) / length, 0.0, 1.0) : 0)) {
            stopped = true;
            return false;
        }
        return true;
    });
    while (!pending.empty())
        takeOldest();
    if (stopped || track.samples.isEmpty() || track.picture.isEmpty())
        return std::nullopt;
    return track;
}

} // namespace lumen
