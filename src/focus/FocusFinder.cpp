#include "FocusFinder.h"

#include "media/CropRule.h"
#include "SubjectTrack.h"
#include "media/MediaProcessor.h"
#include "model/Ratio.h"

#include <QList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen::FocusFinder {

namespace {

// A face must be some 20 pixels high for the detector: a picture 1024 pixels across finds faces of a
// fiftieth of its width.
constexpr int pictureBox = 1024;

// Where a subject lies along one side (0…1): a face's extent, the attention peak's point.
struct Span
{
    double from = 0;
    double to = 0;
};

// Along one side: the focus value whose window holds the most of `spans` whole, ties going to the one
// nearest their middle. `share` is the window's share of that side.
double bestAlong(const QList<Span> &spans, double share)
{
    if (share >= 1 - 1e-9 || spans.isEmpty())
        return 0.5;
    double mean = 0;
    for (const Span &s : spans)
        mean += (s.from + s.to) / 2;
    mean /= double(spans.size());
    const double ideal = std::clamp((mean - share / 2) / (1 - share), 0.0, 1.0);
    // A subject a little inside the edge is kept, not one on it.
    const double inset = 0.04 * share;
    double best = ideal;
    qsizetype bestCount = -1;
    for (int step = 0; step <= 200; ++step) {
        const double focus = step / 200.0;
        const double left = (1 - share) * focus + inset;
        const double right = (1 - share) * focus + share - inset;
        const qsizetype inside = std::count_if(spans.cbegin(), spans.cend(),
                                               [&](const Span &s) { return s.from >= left && s.to <= right; });
        if (inside > bestCount || (inside == bestCount && std::abs(focus - ideal) < std::abs(best - ideal))) {
            bestCount = inside;
            best = focus;
        }
    }
    return best;
}

} // namespace

QString Result::sentence() const
{
    switch (found) {
    case Found::face:
        return u"Motiv gefunden: Gesicht."_s;
    case Found::salient:
        return u"Motiv gefunden: auffälligster Bereich."_s;
    case Found::nothing:
        break;
    }
    return u"Kein klares Motiv, Mitte bleibt."_s;
}

QPointF focusOn(QPointF point, QSizeF picture, double aspect)
{
    const QSizeF share = windowShare(picture, aspect);
    const auto along = [](double p, double s) {
        return s >= 1 - 1e-9 ? 0.5 : std::clamp((p - s / 2) / (1 - s), 0.0, 1.0);
    };
    return {along(point.x(), share.width()), along(point.y(), share.height())};
}

Result forPicture(const QString &file, Ratio ratio)
{
    const SubjectFinder finder;
    // A subject's face usually shows in a picture half as large, which decodes and is searched in a
    // fraction of the time; only a picture without one there is decoded and looked at in detail.
    std::optional<Subject> subject;
    QSizeF size;
    if (const std::optional<QImage> glance = MediaProcessor::previewImage(file, pictureBox / 2);
        glance && !glance->isNull()) {
        subject = finder.find(*glance, SubjectFinder::Search::fineOnly);
        if (subject && subject->kind != Subject::Kind::face)
            subject.reset();
        size = QSizeF(glance->size());
    }
    if (!subject) {
        const std::optional<QImage> picture = MediaProcessor::previewImage(file, pictureBox);
        if (!picture || picture->isNull())
            return {};
        subject = finder.find(*picture, SubjectFinder::Search::fineOnly);
        size = QSizeF(picture->size());
    }
    if (!subject)
        return {};
    return {focusOn(subject->point, size, aspect(ratio)),
            subject->kind == Subject::Kind::face ? Result::Found::face : Result::Found::salient};
}

Result forTrack(const SubjectTrack &track, Ratio ratio)
{
    QList<Span> across;
    QList<Span> down;
    int faces = 0;
    for (const SubjectTrack::Sample &sample : track.samples) {
        if (!sample.subject)
            continue;
        const bool face = sample.subject->kind == Subject::Kind::face;
        // A face is kept whole; of other regions their peak.
        const QRectF keep = face ? sample.subject->box : QRectF(sample.subject->point, QSizeF(0, 0));
        across.append({keep.left(), keep.right()});
        down.append({keep.top(), keep.bottom()});
        faces += face ? 1 : 0;
    }
    if (across.isEmpty() || track.picture.isEmpty())
        return {};
    const QSizeF share = windowShare(track.picture, aspect(ratio));
    return {{bestAlong(across, share.width()), bestAlong(down, share.height())},
            2 * faces >= across.size() ? Result::Found::face : Result::Found::salient};
}

std::optional<Result> forVideo(const QString &file, Ratio ratio, std::optional<TrimRange> trim,
                               const std::function<bool(double)> &progress)
{
    const std::optional<SubjectTrack> track =
        SubjectTrack::analyse(file, trim ? trim->start : 0, trim ? trim->end : 0, progress);
    if (!track)
        return std::nullopt;
    return forTrack(*track, ratio);
}

} // namespace lumen::FocusFinder
