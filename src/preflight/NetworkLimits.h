#pragma once

#include "TextCount.h"
#include "model/Channel.h"
#include "model/PostType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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
    // The post's media together (PostFacts::media; not checked while that list is empty):
    mediaCount,   // how many media one post carries: all, or only those of the rule's media
    mixedMedia,   // pictures and videos in one post: 1, else 0 (max 0: they may not go together)
    imageFormat,  // the pictures' file formats: each one of the rule's formats
    // What goes along with the post; a network without a rule of the measure does not take it:
    firstComment, // the first comment, counted by the rule's CountRule
    altText,      // each picture's description, counted by the rule's CountRule
};

// Whether a measure looks at the post's media together rather than at its one medium.
[[nodiscard]] constexpr bool measuresAllMedia(Measure measure)
{
    return measure == Measure::mediaCount || measure == Measure::mixedMedia || measure == Measure::imageFormat;
}

[[nodiscard]] QString rawValue(Measure measure);

// One line of the networks' table: a bound on one measure for some channels and post types.
struct NetworkLimit
{
    enum class Level { block, hint };

    QList<Channel> channels;
    QList<PostType> types;
    // Where a network takes a text differently with a photo than with a video (TikTok's photo posts).
    // A mediaCount rule counts only the media of these kinds (X: 4 pictures, 1 video).
    QList<PostMedium> media{PostMedium::none, PostMedium::image, PostMedium::video};
    Measure measure = Measure::text;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<int> maxWidth; // imagePixels, videoPixels
    std::optional<int> maxHeight;
    CountRule count = CountRule::graphemes; // text
    QString forbidden;                      // title, text: characters it may not hold (ASCII for a text)
    QStringList formats;                    // imageFormat: the formats taken, lowercase ("jpeg", "webp")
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
    // Whether the network takes what the measure stands for with a post of the type: whether any
    // rule of it holds there (a first comment, a picture's description).
    [[nodiscard]] bool takes(Measure measure, Channel channel, PostType type) const;

private:
    QList<NetworkLimit> m_limits;
    QHash<QString, LimitSource> m_sources;
};

// The most media one post of the type can carry on any of the channels, by their blocking counts
// (on any network when no channel is given): how many media the composer lets a post hold. A channel
// that states no count (a hand-off, a type it does not take) adds nothing; the least is 1.
[[nodiscard]] int mostMedia(const QList<Channel> &channels, PostType type,
                            const NetworkLimits &table = NetworkLimits::builtIn());

} // namespace lumen
