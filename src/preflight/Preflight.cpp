#include "Preflight.h"

#include "model/TextLength.h"

#include <QLocale>

#include <algorithm>

#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

using Level = NetworkLimit::Level;

QString decimal(double value)
{
    const double tenths = std::round(value * 10) / 10;
    return QLocale(QLocale::German, QLocale::Germany)
        .toString(tenths, 'f', std::abs(tenths - std::round(tenths)) < 1e-9 ? 0 : 1);
}

// How far over: rounded up to a tenth of a second, so 90.001 s is "0,1 s" too long, never "0 s".
QString excessSeconds(double seconds)
{
    return decimal(std::ceil(seconds * 10 - 1e-6) / 10) + u" s"_s;
}

// A file size in MB or GB, rounded up to a tenth so that a file just over a limit never reads as
// the limit itself.
QString bytesText(double bytes)
{
    if (bytes >= 1e9)
        return decimal(std::ceil(bytes / 1e8 - 1e-9) / 10) + u" GB"_s;
    return decimal(std::ceil(bytes / 1e5 - 1e-9) / 10) + u" MB"_s;
}

// A frame rate as the source states it: "15", "23,976", "59,94".
QString rateText(double fps)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(fps, 'g', 6);
}

// A ratio of width to height as people write it: "4:5", "16:9", "1,91:1".
QString ratioText(double ratio)
{
    for (int height = 1; height <= 20; ++height) {
        const double width = ratio * height;
        if (std::abs(width - std::round(width)) < 1e-6)
            return QString::number(qint64(std::round(width))) + u':' + QString::number(height);
    }
    return QLocale(QLocale::German, QLocale::Germany).toString(ratio, 'g', 3) + u":1"_s;
}

// What a network counted, where it is not what people call characters: YouTube counts bytes, X
// weighs each character.
QString countedUnit(CountRule rule, qsizetype n)
{
    switch (rule) {
    case CountRule::utf8:
        return n == 1 ? u"Byte"_s : u"Bytes"_s;
    case CountRule::xWeighted:
        return n == 1 ? u"gewichtetes Zeichen"_s : u"gewichtete Zeichen"_s;
    case CountRule::graphemes:
    case CountRule::utf16:
    case CountRule::threads:
        break;
    }
    return u"Zeichen"_s;
}

QString quotedList(const QString &characters)
{
    QStringList quoted;
    for (QChar c : characters)
        quoted.append(u"„"_s + c + u"“"_s);
    return quoted.join(u" oder "_s);
}

// "1 Bild", "4 Bilder", "1 Video", "2 Videos".
QString mediaText(int n, PostMedium kind)
{
    const bool one = n == 1;
    return QString::number(n) + u' ' +
           (kind == PostMedium::video ? (one ? u"Video"_s : u"Videos"_s) : (one ? u"Bild"_s : u"Bilder"_s));
}

// What a network takes in one post, from its counts for the post type: "höchstens 4 Bilder oder
// 1 Video", "höchstens 10 Bilder und Videos", "nur 1 Bild oder Video", "nur 1 Video".
QString mediaTaken(const QList<const NetworkLimit *> &counts)
{
    std::optional<int> all;
    std::optional<int> images;
    std::optional<int> videos;
    const auto tighten = [](std::optional<int> &most, int n) { most = std::min(most.value_or(INT_MAX), n); };
    for (const NetworkLimit *limit : counts) {
        const bool image = limit->media.contains(PostMedium::image);
        const bool video = limit->media.contains(PostMedium::video);
        const int n = int(limit->max.value_or(0));
        if (image && video)
            tighten(all, n);
        else if (image)
            tighten(images, n);
        else if (video)
            tighten(videos, n);
    }
    if (all)
        return *all == 1 ? u"nur 1 Bild oder Video"_s
                         : u"höchstens "_s + QString::number(*all) + u" Bilder und Videos"_s;
    QStringList kinds;
    int most = 0;
    for (const auto &[n, kind] : {std::pair{images, PostMedium::image}, std::pair{videos, PostMedium::video}}) {
        if (n.value_or(0) > 0) {
            kinds.append(mediaText(*n, kind));
            most = std::max(most, *n);
        }
    }
    if (kinds.isEmpty())
        return u"keine Bilder oder Videos"_s;
    return (kinds.size() == 1 && most == 1 ? u"nur "_s : u"höchstens "_s) + kinds.join(u" oder "_s);
}

// The format as the rules spell it: lowercase, "jpeg" for "jpg", "tiff" for "tif".
QString canonicalFormat(const QString &format)
{
    const QString lower = format.toLower();
    if (lower == u"jpg"_s)
        return u"jpeg"_s;
    if (lower == u"tif"_s)
        return u"tiff"_s;
    return lower;
}

// A format as people write it: "JPEG", "WebP", "PNG".
QString formatName(const QString &format)
{
    if (format == u"webp"_s)
        return u"WebP"_s;
    return format.toUpper();
}

// "JPEG oder WebP", "JPEG, PNG oder GIF".
QString formatList(const QStringList &formats)
{
    QStringList names;
    for (const QString &f : formats)
        names.append(formatName(f));
    const QString last = names.isEmpty() ? QString() : names.takeLast();
    return names.isEmpty() ? last : names.join(u", "_s) + u" oder "_s + last;
}

struct Check
{
    const PostFacts &facts;
    Channel channel;
    const NetworkLimit &limit;
    const QList<const NetworkLimit *> &rules; // the channel's for the post type

    [[nodiscard]] QString name() const { return networkName(channel, facts.type); }

    [[nodiscard]] Finding finding(double value, double bound, QString text) const
    {
        Finding f;
        f.channel = channel;
        f.level = limit.level;
        f.measure = limit.measure;
        f.value = value;
        f.limit = bound;
        // A hint the table words itself says it in its own words.
        f.text = limit.level == Level::hint && !limit.sentence.isEmpty() ? limit.sentence : std::move(text);
        f.source = limit.source;
        return f;
    }

    // A length over the rule's maximum, as the network counts it: "Text ist für X 20 gewichtete
    // Zeichen zu lang." The caption, the first comment and a picture's description say it alike.
    [[nodiscard]] std::optional<Finding> tooLong(const QString &what, qsizetype length) const
    {
        if (!limit.max || double(length) <= *limit.max)
            return std::nullopt;
        const qsizetype over = length - qsizetype(*limit.max);
        return finding(double(length), *limit.max,
                       what + u" ist für "_s + displayName(channel) + u' ' + QString::number(over) + u' ' +
                           countedUnit(limit.count, over) + u" zu lang."_s);
    }

    [[nodiscard]] std::optional<Finding> run() const
    {
        const bool video = facts.medium == PostFacts::Medium::video;
        const bool image = facts.medium == PostFacts::Medium::image;
        switch (limit.measure) {
        case Measure::videoSeconds:
            if (!video)
                return std::nullopt;
            if (facts.seconds <= 0) {
                // Intake could not read the length: the network will measure it on upload.
                Finding f = finding(0, limit.max.value_or(limit.min.value_or(0)), {});
                f.level = Level::hint;
                // The network measures it, whatever the post type.
                f.text = u"Die Länge des Videos ist unbekannt; "_s + displayName(channel) +
                         u" prüft sie erst beim Hochladen."_s;
                return f;
            }
            if (limit.max && facts.seconds > *limit.max) {
                Finding f = finding(facts.seconds, *limit.max,
                                    u"Video ist für "_s + name() + u' ' + excessSeconds(facts.seconds - *limit.max) +
                                        u" zu lang (höchstens "_s + lengthText(*limit.max) + u")."_s);
                if (f.blocks())
                    f.trimTo = *limit.max;
                return f;
            }
            if (limit.min && facts.seconds < *limit.min)
                return finding(facts.seconds, *limit.min,
                               u"Video ist für "_s + name() + u" zu kurz (mindestens "_s + lengthText(*limit.min) +
                                   u")."_s);
            return std::nullopt;
        case Measure::videoBytes:
            if (!video || !limit.max)
                return std::nullopt;
            if (facts.bytes) {
                if (double(*facts.bytes) <= *limit.max)
                    return std::nullopt;
                return finding(double(*facts.bytes), *limit.max,
                               u"Video ist für "_s + name() + u" zu groß ("_s + bytesText(double(*facts.bytes)) +
                                   u", höchstens "_s + bytesText(*limit.max) + u")."_s);
            }
            if (facts.bytesBound > 0 && double(facts.bytesBound) > *limit.max) {
                // Only the export tells the real size: before it, a bound over the limit is a hint.
                Finding f = finding(double(facts.bytesBound), *limit.max,
                                    u"Video kann bis zu "_s + bytesText(double(facts.bytesBound)) + u" groß werden; "_s +
                                        displayName(channel) + u" nimmt höchstens "_s + bytesText(*limit.max) + u'.');
                f.level = Level::hint;
                return f;
            }
            return std::nullopt;
        case Measure::videoFps:
            if (!video || facts.fps <= 0)
                return std::nullopt;
            if ((limit.min && facts.fps < *limit.min - 1e-9) || (limit.max && facts.fps > *limit.max + 1e-9))
                return finding(facts.fps, facts.fps < limit.min.value_or(0) ? *limit.min : limit.max.value_or(0),
                               u"Bildrate "_s + rateText(facts.fps) + u" fps: "_s + name() + u" nimmt "_s +
                                   rateText(limit.min.value_or(1)) + u" bis "_s + rateText(limit.max.value_or(240)) +
                                   u" fps."_s);
            return std::nullopt;
        case Measure::videoAspect:
            if (!video || facts.pixels.isEmpty() || !limit.max)
                return std::nullopt;
            if (double(facts.pixels.width()) / facts.pixels.height() > *limit.max + 1e-9)
                return finding(double(facts.pixels.width()) / facts.pixels.height(), *limit.max,
                               u"Ein "_s + name() + u" darf nicht breiter als hoch sein."_s);
            return std::nullopt;
        case Measure::imageBytes:
            if (!image || !facts.bytes || !limit.max || double(*facts.bytes) <= *limit.max)
                return std::nullopt;
            return finding(double(*facts.bytes), *limit.max,
                           u"Bild ist für "_s + name() + u" zu groß ("_s + bytesText(double(*facts.bytes)) +
                               u", höchstens "_s + bytesText(*limit.max) + u")."_s);
        case Measure::imagePixels:
        case Measure::videoPixels: {
            const bool measured = limit.measure == Measure::imagePixels ? image : video;
            if (!measured || facts.pixels.isEmpty())
                return std::nullopt;
            // The box holds a picture upright or turned: X recommends 720 × 1280 under its 1280 × 1024.
            const int w = limit.maxWidth.value_or(INT_MAX);
            const int h = limit.maxHeight.value_or(INT_MAX);
            const QSize p = facts.pixels;
            if ((p.width() <= w && p.height() <= h) || (p.width() <= h && p.height() <= w))
                return std::nullopt;
            return finding(double(p.width()) * p.height(), double(limit.maxWidth.value_or(0)) * limit.maxHeight.value_or(0),
                           (image ? u"Bild ist für "_s : u"Video ist für "_s) + name() + u" größer als "_s +
                               QString::number(limit.maxWidth.value_or(0)) + u" × "_s +
                               QString::number(limit.maxHeight.value_or(0)) + u" Pixel."_s);
        }
        case Measure::imageAspect: {
            if (!image || facts.pixels.isEmpty())
                return std::nullopt;
            const double aspect = double(facts.pixels.width()) / facts.pixels.height();
            if (limit.min && aspect < *limit.min - 1e-9)
                return finding(aspect, *limit.min,
                               u"Bild ist für "_s + name() + u" zu schmal (mindestens "_s + ratioText(*limit.min) +
                                   u")."_s);
            if (limit.max && aspect > *limit.max + 1e-9)
                return finding(aspect, *limit.max,
                               u"Bild ist für "_s + name() + u" zu breit (höchstens "_s + ratioText(*limit.max) +
                                   u")."_s);
            return std::nullopt;
        }
        case Measure::text: {
            for (QChar c : limit.forbidden) {
                if (facts.caption.holds(c))
                    return finding(0, 0,
                                   u"Text darf für "_s + displayName(channel) + u" kein "_s +
                                       quotedList(limit.forbidden) + u" enthalten."_s);
            }
            return tooLong(u"Text"_s, facts.caption.length(limit.count));
        }
        case Measure::hashtags:
        case Measure::mentions:
        case Measure::links: {
            const qsizetype n = limit.measure == Measure::hashtags   ? facts.caption.hashtags
                                : limit.measure == Measure::mentions ? facts.caption.mentions
                                                                     : facts.caption.links;
            if (!limit.max || double(n) <= *limit.max)
                return std::nullopt;
            const QString what = limit.measure == Measure::hashtags   ? u" Hashtags, "_s
                                 : limit.measure == Measure::mentions ? u" Erwähnungen, "_s
                                                                      : u" Links, "_s;
            return finding(double(n), *limit.max,
                           u"Text hat "_s + QString::number(n) + what + name() + u" nimmt höchstens "_s +
                               QString::number(qint64(*limit.max)) + u'.');
        }
        case Measure::title: {
            for (QChar c : limit.forbidden) {
                if (facts.youtubeTitle.contains(c))
                    return finding(0, 0,
                                   displayName(channel) + u"-Titel darf kein "_s + quotedList(limit.forbidden) +
                                       u" enthalten."_s);
            }
            const qsizetype length = userCharacterCount(facts.youtubeTitle);
            if (limit.max && double(length) > *limit.max)
                return finding(double(length), *limit.max,
                               displayName(channel) + u"-Titel ist "_s +
                                   QString::number(length - qsizetype(*limit.max)) + u" Zeichen zu lang."_s);
            return std::nullopt;
        }
        case Measure::mediaCount: {
            const qsizetype n = std::count_if(facts.media.cbegin(), facts.media.cend(), [this](const MediumFacts &m) {
                return m.kind != PostMedium::none && limit.media.contains(m.kind);
            });
            if (!limit.max || double(n) <= *limit.max)
                return std::nullopt;
            // A block names all the network takes for the post type: "höchstens 4 Bilder oder 1 Video".
            QList<const NetworkLimit *> counts;
            for (const NetworkLimit *rule : rules) {
                if (rule->measure == Measure::mediaCount && rule->level == Level::block && rule->max)
                    counts.append(rule);
            }
            if (limit.level == Level::hint)
                counts = {&limit};
            return finding(double(n), *limit.max, name() + u" nimmt "_s + mediaTaken(counts) + u'.');
        }
        case Measure::mixedMedia: {
            const auto carries = [this](PostMedium kind) {
                return std::any_of(facts.media.cbegin(), facts.media.cend(),
                                   [kind](const MediumFacts &m) { return m.kind == kind; });
            };
            const double mixed = carries(PostMedium::image) && carries(PostMedium::video) ? 1 : 0;
            if (!limit.max || mixed <= *limit.max)
                return std::nullopt;
            return finding(mixed, *limit.max, name() + u" nimmt keine Videos neben Bildern."_s);
        }
        case Measure::firstComment:
            if (!facts.firstComment)
                return std::nullopt;
            return tooLong(u"Der erste Kommentar"_s, facts.firstComment->length(limit.count));
        case Measure::altText: {
            // Said once, by the longest description; any other one over the bound shows when it is mended.
            qsizetype longest = 0;
            for (const TextCounts &description : facts.altTexts)
                longest = std::max(longest, description.length(limit.count));
            return tooLong(u"Eine Bildbeschreibung"_s, longest);
        }
        case Measure::imageFormat: {
            // The pictures it does not take, the first three by name: „bild.png“ ist PNG.
            QStringList named;
            qsizetype refused = 0;
            for (const MediumFacts &m : facts.media) {
                const QString format = canonicalFormat(m.imageFormat);
                const bool taken = std::any_of(limit.formats.cbegin(), limit.formats.cend(),
                                               [&format](const QString &f) { return canonicalFormat(f) == format; });
                if (m.kind != PostMedium::image || format.isEmpty() || taken)
                    continue;
                if (++refused <= 3)
                    named.append((m.name.isEmpty() ? u"ein Bild"_s : u"„"_s + m.name + u"“"_s) + u" ist "_s +
                                 formatName(format));
            }
            if (refused == 0)
                return std::nullopt;
            QString which = named.join(u", "_s);
            if (refused > named.size())
                which += u" und "_s + QString::number(refused - named.size()) + u" weitere"_s;
            return finding(double(refused), 0,
                           name() + u" nimmt Bilder nur als "_s + formatList(limit.formats) + u" ("_s + which +
                               u")."_s);
        }
        }
        return std::nullopt;
    }
};

} // namespace

// A length limit as people say it: "60 s", "15 min", "4 h".
QString lengthText(double seconds)
{
    const double whole = std::round(seconds);
    if (std::abs(seconds - whole) < 1e-9 && whole >= 7200 && std::fmod(whole, 3600) == 0)
        return QString::number(qint64(whole / 3600)) + u" h"_s;
    if (std::abs(seconds - whole) < 1e-9 && whole >= 120 && std::fmod(whole, 60) == 0)
        return QString::number(qint64(whole / 60)) + u" min"_s;
    return decimal(seconds) + u" s"_s;
}

QString networkName(Channel channel, PostType type)
{
    if (channel == Channel::youtube && type == PostType::reel)
        return u"YouTube-Short"_s;
    if ((channel == Channel::instagram || channel == Channel::facebook) && type == PostType::story)
        return displayName(channel) + u"-Story"_s;
    if ((channel == Channel::instagram || channel == Channel::facebook) && type == PostType::reel)
        return displayName(channel) + u"-Reel"_s;
    return displayName(channel);
}

QList<Finding> preflight(const QList<Channel> &targets, const PostFacts &facts, const NetworkLimits &table)
{
    QList<Finding> all;
    for (Channel channel : targets) {
        const QList<const NetworkLimit *> limits = table.limitsFor(channel, facts.type);
        QList<Finding> blocks;
        QList<Finding> hints;
        QList<Measure> seen;
        for (Level level : {Level::block, Level::hint}) {
            for (const NetworkLimit *limit : limits) {
                // A rule on the media together reads its media itself (a count: the kinds it counts).
                if (limit->level != level || seen.contains(limit->measure) ||
                    (!measuresAllMedia(limit->measure) && !limit->media.contains(facts.medium)))
                    continue;
                if (std::optional<Finding> found = Check{facts, channel, *limit, limits}.run()) {
                    seen.append(limit->measure);
                    (found->blocks() ? blocks : hints).append(std::move(*found));
                }
            }
        }
        all.append(blocks);
        all.append(hints);
    }
    return all;
}

} // namespace lumen
