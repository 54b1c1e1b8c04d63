#pragma once

#include "NetworkLimits.h"
#include "TextCount.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace lumen {

// One of a post's media, for the rules on its media together: how many, mixed, in which formats.
struct MediumFacts
{
    PostMedium kind = PostMedium::image;
    // The picture's format as its file goes to the network, lowercase: "jpeg", "png", "webp", "heic",
    // "gif", …; empty for a video or where it is unknown (then no format rule holds it back). The image
    // export writes JPEG, so an exported picture is "jpeg" whatever its source was.
    QString imageFormat;
    QString name; // the file's name as the user knows it, for the notes: "bild.png"
};

// What is known about a post when it is checked: before the export from the composer and intake,
// after it also the file's real size.
struct PostFacts
{
    using Medium = PostMedium;

    PostType type = PostType::post;
    TextCounts caption;
    QString youtubeTitle;
    Medium medium = Medium::none;
    double seconds = 0;           // the video's length as posted (trimmed); 0: unknown
    double fps = 0;               // the exported video's frame rate; 0: unknown
    QSize pixels;                 // the exported picture's size
    std::optional<qint64> bytes;  // the exported file's size, once it exists
    qint64 bytesBound = 0;        // before the export: the most the video file can become
    // Every medium of the post, in order. The fields above describe the one medium the per-medium
    // rules check; the rules on the media together (mediaCount, mixedMedia, imageFormat) read only
    // this list, and none of them holds while it is empty.
    QList<MediumFacts> media;
    // What goes along with the post: the first comment (none: no comment is written) and the
    // description of each picture that has one. Only the networks that take them check them.
    std::optional<TextCounts> firstComment;
    QList<TextCounts> altTexts;
};

// One limit a post breaks on one channel.
struct Finding
{
    Channel channel = Channel::instagram;
    NetworkLimit::Level level = NetworkLimit::Level::block;
    Measure measure = Measure::text;
    double value = 0; // what was measured
    double limit = 0; // the bound it broke
    QString text;     // the sentence for the notes
    QString source;   // the table's document
    // A video over a length limit can be trimmed to fit: the length to trim it to.
    std::optional<double> trimTo;

    [[nodiscard]] bool blocks() const { return level == NetworkLimit::Level::block; }
};

// The post checked against every target channel's limits, channel by channel in the targets' order,
// each channel's blocking findings before its hints, at most one finding per channel and measure
// (a block hides the hints of the same measure).
[[nodiscard]] QList<Finding> preflight(const QList<Channel> &targets, const PostFacts &facts,
                                       const NetworkLimits &table = NetworkLimits::builtIn());

// A length as the notes say it: "60 s", "0,5 s", "15 min", "4 h".
[[nodiscard]] QString lengthText(double seconds);

// The network as a sentence names it for a post type: "Instagram-Story", "Facebook-Reel",
// "YouTube-Short", otherwise the channel's name.
[[nodiscard]] QString networkName(Channel channel, PostType type);

} // namespace lumen
