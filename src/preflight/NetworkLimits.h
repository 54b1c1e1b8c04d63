#pragma once

#include "TextCount.h"
#include "model/Channel.h"
#include "model/PostType.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace lumen {

// What a post carries besides its text.
enum class PostMedium { none, image, video };

// What a limit measures.
enum class Measure {
    videoSeconds, // the video's length as it will be posted (trimmed)
    videoBytes,   // the exported video file
    videoFps,     // the exported video's frame rate
    videoAspect,  // width over height of the exported video
    videoPixels,  // the exported video's width and height, upright or turned
    imageBytes,   // the exported image file
    imagePixels,  // the exported image's width and height, upright or turned
    imageAspect,  // width over height of the exported image
    text,         // the caption, counted by the rule's CountRule, and the characters it may not hold
    hashtags,
    mentions,
    links,
    title,        // the YouTube title: its length and the characters it may not hold
};

[[nodiscard]] QString rawValue(Measure measure);

// One line of the networks' table: a bound on one measure for some channels and post types.
struct NetworkLimit
{
    enum class Level { block, hint };

    QList<Channel> channels;
    QList<PostType> types;
    // Where a network takes a text differently with a photo than with a video (TikTok's photo posts).
    QList<PostMedium> media{PostMedium::none, PostMedium::image, PostMedium::video};
    Measure measure = Measure::text;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<int> maxWidth; // imagePixels, videoPixels
    std::optional<int> maxHeight;
    CountRule count = CountRule::graphemes; // text
    QString forbidden;                      // title, text: characters it may not hold (ASCII for a text)
    Level level = Level::block;
    QString source;   // key into the table's sources
    QString sentence; // the hint's own words, when the table gives them

    [[nodiscard]] bool applies(Channel channel, PostType type) const
    {
        return channels.contains(channel) && types.contains(type);
    }
    [[nodiscard]] bool applies(Channel channel, PostType type, PostMedium medium) const
    {
        return applies(channel, type) && media.contains(medium);
    }
};

// Where a limit was read.
struct LimitSource
{
    QString title;
    QString url;
    QString read; // ISO date
};

// The networks' documented limits, read once from the table compiled into the program.
class NetworkLimits
{
public:
    [[nodiscard]] static const NetworkLimits &builtIn();
    // A table from JSON; nothing when it is not a table of limits (a wrong measure, level or channel).
    [[nodiscard]] static std::optional<NetworkLimits> fromJson(const QByteArray &json);

    [[nodiscard]] const QList<NetworkLimit> &limits() const { return m_limits; }
    [[nodiscard]] QList<const NetworkLimit *> limitsFor(Channel channel, PostType type) const;
    [[nodiscard]] LimitSource source(const QString &key) const { return m_sources.value(key); }
    // The text rule of a channel for a post type and what it carries; none where the network sends
    // no text (an Instagram story).
    [[nodiscard]] std::optional<NetworkLimit> textLimit(Channel channel, PostType type,
                                                        PostMedium medium = PostMedium::none) const;

private:
    QList<NetworkLimit> m_limits;
    QHash<QString, LimitSource> m_sources;
};

} // namespace lumen
