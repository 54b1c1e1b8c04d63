#pragma once

#include "SubjectFinder.h"
#include "SubjectTrack.h"
#include "model/Ratio.h"
#include "model/TrimRange.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace lumen {

// The focus point (as the crop rule reads it) that keeps the subject of a picture or a video in the
// crop window of a format.
namespace FocusFinder {

struct Result
{
    enum class Found { face, salient, nothing };

    QPointF focus{0.5, 0.5};
    Found found = Found::nothing;

    // The status line's sentence: "Motiv gefunden: Gesicht." …
    [[nodiscard]] QString sentence() const;
};

// The focus that centres the crop window of `aspect` on `point` (picture coordinates 0…1) as far as
// the picture's margin allows; the centre along a side without margin.
[[nodiscard]] QPointF focusOn(QPointF point, QSizeF picture, double aspect);

// For a picture file: from one small decode of it.
[[nodiscard]] Result forPicture(const QString &file, Ratio ratio);

// For a video whose subject was tracked: the focus that keeps the subject inside the window in the
// most samples.
[[nodiscard]] Result forTrack(const SubjectTrack &track, Ratio ratio);

// The same for a video file, tracked over its (trimmed) length first. `progress` hears 0…1 and returns
// false to stop; a stopped search returns nothing.
[[nodiscard]] std::optional<Result> forVideo(const QString &file, Ratio ratio, std::optional<TrimRange> trim,
                                             const std::function<bool(double)> &progress = {});

} // namespace FocusFinder
} // namespace lumen
