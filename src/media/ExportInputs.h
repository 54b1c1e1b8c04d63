#pragma once

#include "model/FocusPath.h"
#include "model/MediaItem.h"
#include "model/MusicMode.h"
#include "model/Ratio.h"
#include "model/TrimRange.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace lumen {

// Everything the exported file of a medium depends on, and nothing else (the caption, the channels
// and the time do not count): two exports with equal digests write the same bytes. The source and
// the music file take part as they are on disk, by size, time of change, the time its inode last
// changed and the inode itself, so an edited file makes another digest, and so does one replaced by
// another of the same size and time (copied with its times kept, say).
struct ExportInputs
{
    struct OnDisk
    {
        QString path;
        qint64 size = -1; // -1: not there
        QDateTime modified;
        // The file's identity on its file system and when its inode last changed (nanoseconds);
        // neither can be set back by the one who replaces the file.
        quint64 device = 0;
        quint64 inode = 0;
        qint64 statusChangedNs = 0;
        friend bool operator==(const OnDisk &, const OnDisk &) = default;
    };

    MediaItem::Kind kind = MediaItem::Kind::image;
    OnDisk source;
    Ratio ratio = Ratio::feed;
    QPointF focus{0.5, 0.5};
    FocusPath path;                   // videos only; empty: the fixed focus
    std::optional<TrimRange> trim;    // videos only
    MusicMode music = MusicMode::original; // videos only, as are the rest
    std::optional<OnDisk> musicFile;
    double musicVolume = 0.8;
    double originalVolume = 0.2;

    // The file as it is on disk now.
    [[nodiscard]] static OnDisk look(const QString &path);

    // SHA-256 over a fixed, versioned text form of the inputs that matter for the kind.
    [[nodiscard]] QByteArray digest() const;
};

// Exports the medium as the inputs say, into `folder` (the exports folder when empty), with the video
// export's progress and its way to stop (MediaProcessor::ExportCancelled). The one way every export
// of a post is made, so two exports of equal inputs write the same bytes.
[[nodiscard]] QString exportMedium(const ExportInputs &inputs, const std::function<void(double)> &progress = {},
                                   const QString &folder = {});

} // namespace lumen
