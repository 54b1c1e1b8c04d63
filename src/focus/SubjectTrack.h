#pragma once

#include "SubjectFinder.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace lumen {

// Where the subject of a video is over its time: one sample about every half second, each with the
// subject found in that picture (if any) and whether a new scene begins there. Independent of the
// format, so a change of format reuses it.
struct SubjectTrack
{
    struct Sample
    {
        double time = 0; // seconds of the source
        std::optional<Subject> subject;
        bool cut = false; // the picture belongs to another scene than the one before it
    };

    QSizeF picture; // the analysed pictures' upright size, for their aspect
    double from = 0;
    double to = 0;
    QList<Sample> samples;

    // Seconds between samples; short enough for a camera that may accelerate for half a second.
    static constexpr double step = 0.5;
    // The analysed pictures' longer side: a face of a twentieth of the picture is still found reliably.
    static constexpr int box = 480;

    // The samples within [from, to]; the first counts as a scene's start.
    [[nodiscard]] SubjectTrack part(double from, double to) const;

    // Reads [from, to) of the video (`to` at or before `from`: to its end) in one pass. `progress`
    // hears 0…1 and returns false to stop; a stopped or unreadable analysis gives nothing.
    [[nodiscard]] static std::optional<SubjectTrack> analyse(const QString &file, double from, double to,
                                                             const std::function<bool(double)> &progress = {});
};

} // namespace lumen
