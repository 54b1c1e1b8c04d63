#include "CameraPath.h"

#include "media/CropRule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lumen::CameraPath {

namespace {

bool moves(double share)
{
    return share < 1 - 1e-9;
}

// One axis of the camera: where the window's middle is (in shares of the picture) and how fast it goes.
class Operator
{
public:
    explicit Operator(double share)
        : m_share(share)
    {}

    void placeAt(double middle)
    {
        m_middle = middle;
        m_speed = 0;
        m_resting = true;
    }

    // One tick towards the subject at `target` (the middle it would need, already within reach).
    void step(double target, double dt)
    {
        const double away = target - m_middle;
        if (m_resting) {
            if (std::abs(away) <= Motion::calm * m_share)
                return;
            m_resting = false;
        }
        const double accel = Motion::acceleration * m_share;
        const double settle = Motion::settle * m_share;
        // Never faster than allows stopping at the target, never faster than the limit.
        const double reach = std::sqrt(2 * accel * std::max(0.0, std::abs(away) - settle));
        const double wanted = std::copysign(std::min(Motion::speed * m_share, reach), away);
        m_speed += std::clamp(wanted - m_speed, -accel * dt, accel * dt);
        m_middle += m_speed * dt;
        if (std::abs(target - m_middle) <= settle && std::abs(m_speed) <= accel * dt) {
            m_speed = 0;
            m_resting = true;
        }
    }

    [[nodiscard]] double middle() const { return m_middle; }

    // The focus that puts the window's middle where the camera is.
    [[nodiscard]] double focus() const { return (m_middle - m_share / 2) / (1 - m_share); }

private:
    double m_share;
    double m_middle = 0.5;
    double m_speed = 0;
    bool m_resting = true;
};

// The middle of the window along one axis for a subject there, held to where the window can go.
double reachable(double subject, double share)
{
    return std::clamp(subject, share / 2, 1 - share / 2);
}

// Where the subject is in one sample: a face's middle, else the peak of attention.
std::optional<QPointF> sightingIn(const SubjectTrack::Sample &sample)
{
    if (!sample.subject)
        return std::nullopt;
    if (sample.subject->kind == Subject::Kind::face)
        return sample.subject->box.center();
    return sample.subject->point;
}

// Where one shot's subject is at each sample, with gaps filled from the nearest sample that has one
// and stray detections (one picture in which another region won) removed by a median of five.
QList<QPointF> subjectPoints(const QList<SubjectTrack::Sample> &shot, QPointF fallback)
{
    QList<std::optional<QPointF>> found;
    found.reserve(shot.size());
    for (const SubjectTrack::Sample &sample : shot)
        found.append(sightingIn(sample));
    const qsizetype n = found.size();
    const auto firstFound = std::find_if(found.cbegin(), found.cend(), [](const auto &f) { return f.has_value(); });
    // Before the subject first shows, the camera already waits where it will appear.
    std::optional<QPointF> previous = firstFound != found.cend() ? *firstFound : std::optional<QPointF>();
    QList<QPointF> points(n, fallback);
    for (qsizetype i = 0; i < n; ++i) {
        if (found[i])
            previous = found[i];
        if (previous)
            points[i] = *previous;
    }
    QList<QPointF> median = points;
    for (qsizetype i = 0; i < n; ++i) {
        std::array<double, 5> xs{}, ys{};
        int count = 0;
        for (qsizetype j = std::max<qsizetype>(0, i - 2); j <= std::min(n - 1, i + 2); ++j) {
            xs[size_t(count)] = points[j].x();
            ys[size_t(count)] = points[j].y();
            ++count;
        }
        std::nth_element(xs.begin(), xs.begin() + count / 2, xs.begin() + count);
        std::nth_element(ys.begin(), ys.begin() + count / 2, ys.begin() + count);
        median[i] = {xs[size_t(count / 2)], ys[size_t(count / 2)]};
    }
    return median;
}

// The samples of one scene at which its subject is suddenly elsewhere and stays there, as a jump cut
// leaves it: the same scene, only the subject moved. The subject must have held still at its old place
// for Motion::stay and must hold still at the new one as long: one that moves on at once is on its way
// (a walk or pan, however fast, is followed and never jumped to), and one that soon comes back was a
// stray detection, or is back from one.
QList<qsizetype> jumpsIn(const QList<SubjectTrack::Sample> &scene, QSizeF share)
{
    struct Sighting
    {
        qsizetype sample;
        double time;
        QPointF middle; // the window's middle this sighting asks for
    };
    // Within `windows` window sizes of each other along both axes.
    const auto near = [&](QPointF a, QPointF b, double windows) {
        return std::abs(a.x() - b.x()) <= windows * share.width() && std::abs(a.y() - b.y()) <= windows * share.height();
    };
    QList<Sighting> seen;
    for (qsizetype i = 0; i < scene.size(); ++i) {
        if (const std::optional<QPointF> at = sightingIn(scene[i]))
            seen.append({i, scene[i].time, {reachable(at->x(), share.width()), reachable(at->y(), share.height())}});
    }
    // A single picture in which another region won, between two that agree, would otherwise hide a
    // jump next to it: neither the old place nor the new would seem held.
    QList<Sighting> places;
    for (qsizetype k = 0; k < seen.size(); ++k) {
        const bool stray = k > 0 && k + 1 < seen.size() && near(seen[k - 1].middle, seen[k + 1].middle, Motion::calm) &&
                           !near(seen[k].middle, seen[k - 1].middle, Motion::calm) &&
                           !near(seen[k].middle, seen[k + 1].middle, Motion::calm);
        if (!stray)
            places.append(seen[k]);
    }
    // Sample times follow the video's keyframes and may fall a little short of the step.
    const double slack = SubjectTrack::step / 2;
    // Whether the subject was seen near its place at sighting `k` for Motion::stay, up to it or from it on.
    const auto stayed = [&](qsizetype k, qsizetype direction) {
        for (qsizetype j = k + direction; j >= 0 && j < places.size(); j += direction) {
            if (!near(places[j].middle, places[k].middle, Motion::calm))
                return false;
            if (std::abs(places[j].time - places[k].time) >= Motion::stay - slack)
                return true;
        }
        return false;
    };
    QList<qsizetype> jumps;
    for (qsizetype k = 1; k < places.size(); ++k) {
        if (!near(places[k].middle, places[k - 1].middle, Motion::jump) && stayed(k - 1, -1) && stayed(k, +1))
            jumps.append(places[k].sample);
    }
    return jumps;
}

// Whether `middle` lies on the straight line from `before` to `after` (evenly spaced keys).
bool inLine(QPointF before, QPointF middle, QPointF after)
{
    const QPointF bend = before - 2 * middle + after;
    return std::abs(bend.x()) < 1e-9 && std::abs(bend.y()) < 1e-9;
}

} // namespace

bool canMove(QSizeF picture, Ratio ratio)
{
    if (picture.isEmpty())
        return false;
    const QSizeF share = windowShare(picture, aspect(ratio));
    return moves(share.width()) || moves(share.height());
}

QString nothingToFollow()
{
    return QStringLiteral("Nichts zu folgen: Das Video hat schon dieses Format.");
}

FocusPath follow(const SubjectTrack &track, Ratio ratio, QPointF fallback)
{
    if (!canMove(track.picture, ratio) || track.samples.isEmpty())
        return {};
    const QSizeF share = windowShare(track.picture, aspect(ratio));
    const QPointF fallbackMiddle(share.width() / 2 + std::clamp(fallback.x(), 0.0, 1.0) * (1 - share.width()),
                                 share.height() / 2 + std::clamp(fallback.y(), 0.0, 1.0) * (1 - share.height()));
    const double dt = 1 / Motion::rate;

    // The stretches the camera films without a jump: each scene, split where its subject jumps.
    QList<qsizetype> starts;
    for (qsizetype first = 0; first < track.samples.size();) {
        qsizetype last = first + 1;
        while (last < track.samples.size() && !track.samples[last].cut)
            ++last;
        starts.append(first);
        for (const qsizetype jump : jumpsIn(track.samples.mid(first, last - first), share))
            starts.append(first + jump);
        first = last;
    }
    starts.append(track.samples.size());

    QList<FocusPath::Key> keys;
    for (qsizetype s = 0; s + 1 < starts.size(); ++s) {
        const qsizetype first = starts[s];
        const qsizetype last = starts[s + 1];
        const QList<SubjectTrack::Sample> shot = track.samples.mid(first, last - first);
        QList<QPointF> targets = subjectPoints(shot, fallbackMiddle);
        for (QPointF &t : targets)
            t = {reachable(t.x(), share.width()), reachable(t.y(), share.height())};
        const auto targetAt = [&](double time) {
            qsizetype i = 0;
            while (i + 1 < shot.size() && shot[i + 1].time <= time)
                ++i;
            if (i + 1 >= shot.size() || time <= shot[i].time)
                return targets[i];
            const double share = (time - shot[i].time) / (shot[i + 1].time - shot[i].time);
            return targets[i] + (targets[i + 1] - targets[i]) * share;
        };

        const double begin = first == 0 ? track.from : shot.first().time;
        const double end = last < track.samples.size() ? track.samples[last].time : track.to;
        Operator across(share.width());
        Operator down(share.height());
        across.placeAt(targets.first().x());
        down.placeAt(targets.first().y());
        const auto focus = [&] {
            return QPointF(moves(share.width()) ? across.focus() : 0.5, moves(share.height()) ? down.focus() : 0.5);
        };
        keys.append({begin, focus(), first > 0});
        // Ticks on a grid from the shot's start; the last one reaches its end.
        const qsizetype ticks = std::max<qsizetype>(1, qsizetype(std::ceil((end - begin) / dt - 1e-9)));
        for (qsizetype k = 1; k <= ticks; ++k) {
            const double time = std::min(end, begin + double(k) * dt);
            const QPointF target = targetAt(time);
            across.step(target.x(), dt);
            down.step(target.y(), dt);
            if (last < track.samples.size() && time >= end)
                break; // the next shot's first key takes over here
            keys.append({time, focus(), false});
        }
    }

    // Keys on a straight line between their neighbours add nothing: a hold or an even pan keeps its ends.
    FocusPath path;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const bool needed = i == 0 || i + 1 == keys.size() || keys[i].cut || keys[i + 1].cut ||
                            !inLine(keys[i - 1].focus, keys[i].focus, keys[i + 1].focus);
        if (needed)
            path.keys.append(keys[i]);
    }
    return path;
}

} // namespace lumen::CameraPath
