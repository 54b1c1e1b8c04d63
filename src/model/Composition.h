#pragma once

#include "Channel.h"
#include "MediaItem.h"
#include "MusicMode.h"
#include "PostOptions.h"
#include "PostType.h"
#include "Ratio.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace lumen {

// The post being composed, as one value: what a run sends, a draft keeps, a history entry records
// and a job file describes. The media are in the post's order; each carries its own focus, trim,
// follow switch and path offset. The previews and measurements of the media belong to the composer
// and are not part of the JSON form.
struct Composition
{
    // The JSON form's version; a reader takes every version up to this one.
    static constexpr int formatVersion = 1;

    QString caption;
    QList<Channel> channels;
    PostType postType = PostType::post;
    Ratio ratio = Ratio::portrait;
    QString location;
    QString youtubeTitle;
    MusicMode music = MusicMode::original;
    QString musicFile; // local path; empty: no music chosen
    double musicVolume = 80;
    double originalVolume = 20;
    std::optional<QDateTime> schedule; // UTC; absent: at once
    QList<MediaItem> media;
    // Each network its own words: with `ownTexts` on, a channel in `texts` gets that text instead of
    // the caption; the others follow the caption. Off, every channel gets the caption and the
    // adapted texts wait, kept, for the switch to come on again.
    bool ownTexts = false;
    QMap<Channel, QString> texts;
    // Said under the post, right after it went out, where the network takes a first comment.
    QString firstComment;
    PostOptions options;

    // The words `channel` gets.
    [[nodiscard]] QString textFor(Channel channel) const;
    // {"ownTexts", "texts": {raw: text}, "firstComment", "options"}: only what differs from a post
    // of one text, so the form of such a post is unchanged.
    [[nodiscard]] QJsonObject wordsToJson() const;
    // Reads those members of `object` (missing ones: one text, no comment, default options).
    void readWords(const QJsonObject &object);

    struct Kinds
    {
        bool video = false;
        bool image = false;
    };
    [[nodiscard]] static Kinds kindsOf(const QList<MediaItem> &media);
    [[nodiscard]] bool hasVideo() const { return kindsOf(media).video; }
    [[nodiscard]] bool hasImage() const { return kindsOf(media).image; }
    // What the media are, for people: "Video", "Bild", "5 Bilder", "2 Videos", "5 Medien (4 Bilder,
    // 1 Video)"; empty without media.
    [[nodiscard]] static QString countText(const QList<MediaItem> &media);
    // The first medium's file name, or "N Medien" for several; empty without media.
    [[nodiscard]] QString mediaSummary() const;

    // {"version": 1, "caption": …, "channels": [raw, …], "postType", "ratio", "location", "youtubeTitle",
    //  "music": {"mode", "file", "volume", "originalVolume"}, "schedule": ISO 8601 UTC,
    //  "media": [{"file", "kind", "focus": [x, y], "trim": [start, end], "follow", "offset": [dx, dy], "altText"}],
    //  and the words' members (wordsToJson)}
    [[nodiscard]] QJsonObject toJson() const;
    // Reads every version up to formatVersion; unknown channels and fields are skipped, a medium
    // without a file is dropped. Nothing for a newer version or what is not a composition at all.
    [[nodiscard]] static std::optional<Composition> fromJson(const QJsonObject &object);

    friend bool operator==(const Composition &, const Composition &) = default;
};

// One medium's entry in a JSON form: {"file", "kind", "focus", "trim", "follow", "offset", "altText"}. A job file
// and the composition share it; the kind is taken from the file's name where it is missing.
[[nodiscard]] QJsonObject mediumToJson(const MediaItem &medium);
[[nodiscard]] std::optional<MediaItem> mediumFromJson(const QJsonObject &object);

} // namespace lumen
