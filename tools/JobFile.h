#pragma once

#include "model/Composition.h"
#include "model/MediaItem.h"
#include "model/TrimRange.h"
#include "publishing/Ayrshare.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lumen::tool {

// A range a call asks for, START and END in seconds of the source: a job writes it as [START, END],
// the command line as START,END.
struct TrimRequest
{
    double start = 0;
    double end = 0;
};

// The asked range held to the video, as the window holds it; nothing when none was asked. A range
// wholly after the video's end has nothing to post: a PublishError that says how long the video is.
[[nodiscard]] std::optional<TrimRange> trimWithin(const std::optional<TrimRequest> &request, double duration);

// A job file of lumen-tool. Two forms share it: without "media" it is one posting request whose media
// are already uploaded ("mediaURL", "mediaURLs"); with "media" it is the post with local files, which
// `post` composes, exports, uploads and records as the window does:
//   "media": [{"file": PATH, "focus": [X, Y], "trim": [START, END], "follow": true|false}, …]
// A relative PATH is relative to the job file's folder; the kind comes from the file's name unless
// the entry says "kind" ("video" or "image").
struct JobFile
{
    QString path;
    Ayrshare::Job job;
    QJsonObject document;
    // The job's media in its order, paths absolute; nothing for a job of the first form.
    std::optional<QList<MediaItem>> media;

    // Reads and checks the file. A file that cannot be read is a FileError, a job that does not say
    // what it must a UsageError with the member it is about, a medium whose file is missing or of no
    // known kind a PublishError naming it.
    [[nodiscard]] static JobFile read(const QString &path);

    // The top-level "trim" (the range of the medium `check --file` measures); nothing without one.
    [[nodiscard]] std::optional<TrimRequest> trim() const;

    // A job that names no channel, or a channel that cannot take its post type, would go unchecked
    // and unsent there: a UsageError.
    void requireChannels() const;

    // The post the job describes: text, channels, type, format, location, time and media.
    [[nodiscard]] Composition composition() const;
};

} // namespace lumen::tool
