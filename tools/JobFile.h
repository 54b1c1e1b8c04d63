#pragma once

#include "model/Composition.h"
#include "model/MediaItem.h"
#include "model/TrimRange.h"
#include "publishing/Ayrshare.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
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
//
// Both forms take the words beyond the caption, as the composer has them:
//   "texts": {"x": "…", "linkedin": "…"}   each named channel's own text, the others take "caption"
//   "firstComment": "…"
//   "altTexts": ["…", …]                   one description per medium in the media's order; fewer
//                                           leave the rest without (one, for the medium of the first
//                                           form or the one `check --file` measures)
//   "options": {"youtube": {"visibility", "madeForKids"}, "tiktok": {"visibility", "disableComments"},
//               "instagram": {"shareReelsFeed"}}
// A job that leaves them out is the post of one text it always was.
struct JobFile
{
    QString path;
    Ayrshare::Job job; // "firstComment", "altTexts" and "options" are read into it
    QJsonObject document;
    // The job's media in its order, paths absolute, each with its description; nothing for a job of
    // the first form.
    std::optional<QList<MediaItem>> media;
    // The channels' own texts; nothing when the job gives none, so every channel takes the caption.
    std::optional<QMap<Channel, QString>> texts;

    // Reads and checks the file. A file that cannot be read is a FileError, a job that does not say
    // what it must a UsageError with the member it is about, a medium whose file is missing or of no
    // known kind a PublishError naming it.
    [[nodiscard]] static JobFile read(const QString &path);

    // The top-level "trim" (the range of the medium `check --file` measures); nothing without one.
    [[nodiscard]] std::optional<TrimRequest> trim() const;

    // A job that names no channel, or a channel that cannot take its post type, would go unchecked
    // and unsent there: a UsageError.
    void requireChannels() const;

    // Whether `channel` has words of its own, and the words it gets (its own or the caption).
    [[nodiscard]] bool hasOwnText(Channel channel) const { return texts && texts->contains(channel); }
    [[nodiscard]] QString textFor(Channel channel) const;

    // The post the job describes: text and each channel's own, channels, type, format, location,
    // time, first comment, options and media with their descriptions.
    [[nodiscard]] Composition composition() const;
};

} // namespace lumen::tool
