// The networks' limits: each line of the table on both sides of its bound, blocking findings and
// hints, and how the composer's notes, hints and counters use them.
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "preflight/NetworkLimits.h"
#include "preflight/Preflight.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lumen::PostFacts)

namespace {

constexpr qint64 MB = 1'000'000;

PostFacts video(double seconds, double fps = 30, std::optional<qint64> bytes = {}, QSize pixels = {})
{
    PostFacts f;
    f.medium = PostFacts::Medium::video;
    f.seconds = seconds;
    f.fps = fps;
    f.bytes = bytes;
    f.pixels = pixels;
    return f;
}

PostFacts image(qint64 bytes, QSize pixels = {})
{
    PostFacts f;
    f.medium = PostFacts::Medium::image;
    f.bytes = bytes;
    f.pixels = pixels;
    return f;
}

PostFacts text(qsizetype TextCounts::*count, qsizetype n, PostFacts f = {})
{
    f.caption.*count = n;
    return f;
}

// A post with a first comment of `n` as `count` counts it.
PostFacts commented(qsizetype TextCounts::*count, qsizetype n, PostFacts f = {})
{
    TextCounts comment;
    comment.*count = n;
    f.firstComment = comment;
    return f;
}

// A post of pictures with these descriptions, each `n` as `count` counts it.
PostFacts described(qsizetype TextCounts::*count, const QList<qsizetype> &lengths)
{
    PostFacts f = image(MB);
    for (qsizetype n : lengths) {
        TextCounts description;
        description.*count = n;
        f.altTexts.append(description);
    }
    return f;
}

PostFacts captioned(const QString &caption)
{
    PostFacts f;
    f.caption = TextCounts::of(caption);
    return f;
}

PostFacts titled(const QString &title)
{
    PostFacts f;
    f.youtubeTitle = title;
    return f;
}

// A post of several media as the store gives it: the list, and the first of them as the medium the
// per-medium rules check (a video within every network's length and frame rate).
PostFacts carrying(int pictures, int videos = 0, const QString &format = u"jpeg"_s)
{
    PostFacts f = pictures > 0 ? image(MB) : video(30);
    for (int i = 0; i < pictures; ++i)
        f.media.append({PostMedium::image, format, u"bild%1.%2"_s.arg(i + 1).arg(format)});
    for (int i = 0; i < videos; ++i)
        f.media.append({PostMedium::video, {}, u"clip%1.mp4"_s.arg(i + 1)});
    return f;
}

// The compiled-in table without the rules on the media together.
NetworkLimits withoutMediaRules()
{
    QFile file(u":/preflight/limits.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray kept;
    for (const QJsonValue &rule : root.value("rules"_L1).toArray()) {
        const QString measure = rule.toObject().value("measure"_L1).toString();
        if (measure != u"mediaCount"_s && measure != u"mixedMedia"_s && measure != u"imageFormat"_s)
            kept.append(rule);
    }
    root.insert("rules"_L1, kept);
    return NetworkLimits::fromJson(QJsonDocument(root).toJson()).value_or(NetworkLimits{});
}

QStringList texts(const QList<Finding> &found)
{
    QStringList list;
    for (const Finding &f : found)
        list.append(rawValue(f.channel) + u": "_s + f.text + (f.blocks() ? u""_s : u" (hint)"_s));
    return list;
}

} // namespace

class TestPreflight : public QObject
{
    Q_OBJECT

    void row(const char *name, Channel channel, PostType type, PostFacts facts, const QString &finding = {},
             bool blocks = true)
    {
        facts.type = type;
        QTest::newRow(name) << channel << facts << finding << blocks;
    }

private Q_SLOTS:
    // Each bound of the table, just inside (nothing found) and just outside (the sentence).
    void limits_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<PostFacts>("facts");
        QTest::addColumn<QString>("finding"); // empty: nothing
        QTest::addColumn<bool>("blocks");
        using C = Channel;
        using P = PostType;
        using TC = TextCounts;

        row("instagram reel 3 s", C::instagram, P::reel, video(3.0));
        row("instagram reel 2.9 s", C::instagram, P::reel, video(2.9),
            u"Video ist für Instagram-Reel zu kurz (mindestens 3 s)."_s);
        row("instagram post 15 min", C::instagram, P::post, video(900));
        row("instagram post 15 min and a bit", C::instagram, P::post, video(900.001),
            u"Video ist für Instagram 0,1 s zu lang (höchstens 15 min)."_s);
        row("instagram story 60 s", C::instagram, P::story, video(60));
        row("instagram story 70 s", C::instagram, P::story, video(70),
            u"Video ist für Instagram-Story 10 s zu lang (höchstens 60 s)."_s);
        row("instagram story 100 MB", C::instagram, P::story, video(30, 30, 100 * MB));
        row("instagram story over 100 MB", C::instagram, P::story, video(30, 30, 100 * MB + 1),
            u"Video ist für Instagram-Story zu groß (100,1 MB, höchstens 100 MB)."_s);
        row("instagram 300 MB", C::instagram, P::reel, video(30, 30, 300 * MB));
        row("instagram over 300 MB", C::instagram, P::reel, video(30, 30, 301 * MB),
            u"Video ist für Instagram-Reel zu groß (301 MB, höchstens 300 MB)."_s);
        row("instagram 23.976 fps", C::instagram, P::reel, video(10, 23.976));
        row("instagram 12.5 fps", C::instagram, P::reel, video(10, 12.5),
            u"Bildrate 12,5 fps: Instagram-Reel nimmt 23 bis 60 fps."_s);
        row("instagram 59.94 fps", C::instagram, P::post, video(10, 59.94));
        row("instagram 120 fps", C::instagram, P::post, video(10, 120),
            u"Bildrate 120 fps: Instagram nimmt 23 bis 60 fps."_s);
        row("instagram image 8 MB", C::instagram, P::post, image(8 * MB));
        row("instagram image over 8 MB", C::instagram, P::post, image(8 * MB + 200'000),
            u"Bild ist für Instagram zu groß (8,2 MB, höchstens 8 MB)."_s);
        row("instagram 2200 characters", C::instagram, P::post, text(&TC::graphemes, 2200));
        row("instagram 2201 characters", C::instagram, P::post, text(&TC::graphemes, 2201),
            u"Text ist für Instagram 1 Zeichen zu lang."_s);
        row("instagram 5 hashtags", C::instagram, P::post, text(&TC::hashtags, 5));
        row("instagram 6 hashtags", C::instagram, P::post, text(&TC::hashtags, 6),
            u"Instagram zeigt höchstens 5 Hashtags."_s, false);
        row("instagram 30 hashtags", C::instagram, P::post, text(&TC::hashtags, 30),
            u"Instagram zeigt höchstens 5 Hashtags."_s, false);
        row("instagram 31 hashtags", C::instagram, P::post, text(&TC::hashtags, 31),
            u"Text hat 31 Hashtags, Instagram nimmt höchstens 30."_s);
        row("instagram 3 mentions", C::instagram, P::post, text(&TC::mentions, 3));
        row("instagram 4 mentions", C::instagram, P::post, text(&TC::mentions, 4),
            u"Text hat 4 Erwähnungen, Instagram nimmt höchstens 3."_s);
        // A story carries no text: its caption's length, hashtags and mentions do not count.
        row("instagram story 2201 characters", C::instagram, P::story, text(&TC::graphemes, 2201));
        row("instagram story 31 hashtags", C::instagram, P::story, text(&TC::hashtags, 31));
        row("instagram story 4 mentions", C::instagram, P::story, text(&TC::mentions, 4));
        row("instagram image 4:5", C::instagram, P::post, image(MB, {1080, 1350}));
        row("instagram image 1.91:1", C::instagram, P::post, image(MB, {1910, 1000}));
        row("instagram image 9:16", C::instagram, P::post, image(MB, {1080, 1920}),
            u"Bild ist für Instagram zu schmal (mindestens 4:5)."_s);
        row("instagram image 2:1", C::instagram, P::job, image(MB, {2000, 1000}),
            u"Bild ist für Instagram zu breit (höchstens 1,91:1)."_s);
        row("instagram story image 9:16", C::instagram, P::story, image(MB, {1080, 1920}));

        row("tiktok 3 min", C::tiktok, P::post, video(180));
        row("tiktok over 3 min", C::tiktok, P::post, video(181),
            u"TikTok nimmt Videos über 3 min nur bei manchen Konten."_s, false);
        row("tiktok 10 min", C::tiktok, P::reel, video(600), u"TikTok nimmt Videos über 3 min nur bei manchen Konten."_s,
            false);
        row("tiktok over 10 min", C::tiktok, P::reel, video(601),
            u"Video ist für TikTok 1 s zu lang (höchstens 10 min)."_s);
        row("tiktok 1 GB", C::tiktok, P::post, video(60, 30, 1000 * MB));
        row("tiktok over 1 GB", C::tiktok, P::post, video(60, 30, 1000 * MB + 1),
            u"Video ist für TikTok zu groß (1,1 GB, höchstens 1 GB)."_s);
        row("tiktok image 20 MB", C::tiktok, P::post, image(20 * MB));
        row("tiktok image over 20 MB", C::tiktok, P::post, image(21 * MB),
            u"Bild ist für TikTok zu groß (21 MB, höchstens 20 MB)."_s);
        row("tiktok 2200 code units", C::tiktok, P::post, text(&TC::utf16, 2200));
        row("tiktok 2201 code units", C::tiktok, P::post, text(&TC::utf16, 2201),
            u"Text ist für TikTok 1 Zeichen zu lang."_s);
        row("tiktok video 2201 code units", C::tiktok, P::post,
            text(&TC::utf16, 2201, video(30)), u"Text ist für TikTok 1 Zeichen zu lang."_s);
        // A photo post's text is its description, which TikTok takes longer.
        row("tiktok photo 4000 code units", C::tiktok, P::post, text(&TC::utf16, 4000, image(MB)));
        row("tiktok photo 4001 code units", C::tiktok, P::post,
            text(&TC::utf16, 4001, image(MB)), u"Text ist für TikTok 1 Zeichen zu lang."_s);

        row("x 0.5 s", C::x, P::post, video(0.5));
        row("x 0.4 s", C::x, P::post, video(0.4), u"Video ist für X zu kurz (mindestens 0,5 s)."_s);
        row("x 140 s", C::x, P::post, video(140));
        row("x 141 s", C::x, P::post, video(141), u"X nimmt Videos über 140 s nur bei manchen Konten."_s, false);
        row("x 512 MB", C::x, P::post, video(60, 30, 512 * MB));
        row("x over 512 MB", C::x, P::post, video(60, 30, 513 * MB),
            u"Video ist für X zu groß (513 MB, höchstens 512 MB)."_s);
        row("x image 5 MB", C::x, P::post, image(5 * MB, {1080, 1080}), u"X verkleinert Bilder über 1280 × 1024 Pixel."_s,
            false);
        row("x image 1280 × 1024", C::x, P::post, image(MB, {1280, 1024}));
        row("x image over 5 MB", C::x, P::post, image(5 * MB + 1, {1024, 1024}),
            u"Bild ist für X zu groß (5,1 MB, höchstens 5 MB)."_s);
        row("x 280 weighted", C::x, P::post, text(&TC::xWeighted, 280));
        row("x 281 weighted", C::x, P::post, text(&TC::xWeighted, 281),
            u"Text ist für X 1 gewichtetes Zeichen zu lang."_s);
        row("x 300 weighted", C::x, P::post, text(&TC::xWeighted, 300),
            u"Text ist für X 20 gewichtete Zeichen zu lang."_s);
        // X's video box holds a picture upright or turned.
        row("x video 1280 × 720", C::x, P::post, video(30, 30, {}, {1280, 720}));
        row("x video 720 × 1280", C::x, P::reel, video(30, 30, {}, {720, 1280}));
        row("x video 1080 × 1920", C::x, P::reel, video(30, 30, {}, {1080, 1920}),
            u"X nimmt Videos über 1280 × 1024 Pixel nur bei manchen Konten."_s, false);

        row("facebook post 4 h", C::facebook, P::post, video(14400));
        row("facebook post over 4 h", C::facebook, P::post, video(14401),
            u"Video ist für Facebook 1 s zu lang (höchstens 4 h)."_s);
        row("facebook post 2 GB", C::facebook, P::post, video(600, 30, 2000 * MB));
        row("facebook post over 2 GB", C::facebook, P::post, video(600, 30, 2100 * MB),
            u"Video ist für Facebook zu groß (2,1 GB, höchstens 2 GB)."_s);
        row("facebook reel 3.000 s", C::facebook, P::reel, video(3.000));
        row("facebook reel 0.4 s", C::facebook, P::reel, video(0.4),
            u"Video ist für Facebook-Reel zu kurz (mindestens 3 s)."_s);
        row("facebook reel 90 s", C::facebook, P::reel, video(90));
        row("facebook reel 90.001 s", C::facebook, P::reel, video(90.001),
            u"Video ist für Facebook-Reel 0,1 s zu lang (höchstens 90 s)."_s);
        row("facebook reel 2 min", C::facebook, P::reel, video(120),
            u"Video ist für Facebook-Reel 30 s zu lang (höchstens 90 s)."_s);
        row("facebook post 30 fps", C::facebook, P::post, video(10, 30));
        row("facebook post 60 fps", C::facebook, P::post, video(10, 60),
            u"Der Posting-Dienst nennt für Videos im Facebook-Feed höchstens 30 fps."_s, false);
        row("facebook reel 60 fps", C::facebook, P::reel, video(10, 60));
        row("facebook reel 23.976 fps", C::facebook, P::reel, video(10, 23.976),
            u"Bildrate 23,976 fps: Facebook-Reel nimmt 24 bis 60 fps."_s);
        row("facebook story 60 s", C::facebook, P::story, video(60));
        row("facebook story 61 s", C::facebook, P::story, video(61),
            u"Video ist für Facebook-Story 1 s zu lang (höchstens 60 s)."_s);
        row("facebook image 10 MB", C::facebook, P::post, image(10 * MB));
        row("facebook image over 10 MB", C::facebook, P::post, image(11 * MB),
            u"Bild ist für Facebook zu groß (11 MB, höchstens 10 MB)."_s);
        row("facebook 63206 characters", C::facebook, P::post, text(&TC::graphemes, 63206));
        row("facebook 63207 characters", C::facebook, P::post, text(&TC::graphemes, 63207),
            u"Text ist für Facebook 1 Zeichen zu lang."_s);

        row("linkedin 3 s", C::linkedin, P::post, video(3));
        row("linkedin 2 s", C::linkedin, P::post, video(2), u"Video ist für LinkedIn zu kurz (mindestens 3 s)."_s);
        row("linkedin 30 min", C::linkedin, P::post, video(1800));
        row("linkedin over 30 min", C::linkedin, P::post, video(1801),
            u"Video ist für LinkedIn 1 s zu lang (höchstens 30 min)."_s);
        row("linkedin 200 MB", C::linkedin, P::post, video(60, 30, 200 * MB));
        row("linkedin over 200 MB", C::linkedin, P::post, video(60, 30, 250 * MB),
            u"LinkedIn verarbeitet Videos über 200 MB oft nicht."_s, false);
        row("linkedin over 500 MB", C::linkedin, P::post, video(60, 30, 501 * MB),
            u"Video ist für LinkedIn zu groß (501 MB, höchstens 500 MB)."_s);
        row("linkedin image over 5 MB", C::linkedin, P::post, image(6 * MB),
            u"Bild ist für LinkedIn zu groß (6 MB, höchstens 5 MB)."_s);
        row("linkedin 3000 characters", C::linkedin, P::post, text(&TC::graphemes, 3000));
        row("linkedin 3001 characters", C::linkedin, P::post, text(&TC::graphemes, 3001),
            u"Text ist für LinkedIn 1 Zeichen zu lang."_s);

        row("youtube short 3 min", C::youtube, P::reel, video(180, 30, {}, {1080, 1920}));
        row("youtube short over 3 min", C::youtube, P::reel, video(181, 30, {}, {1080, 1920}),
            u"Video ist für YouTube-Short 1 s zu lang (höchstens 3 min)."_s);
        row("youtube short wider than tall", C::youtube, P::reel, video(30, 30, {}, {1920, 1080}),
            u"Ein YouTube-Short darf nicht breiter als hoch sein."_s);
        row("youtube video 15 min", C::youtube, P::post, video(900));
        row("youtube video over 15 min", C::youtube, P::post, video(901),
            u"YouTube nimmt Videos über 15 min nur von bestätigten Kanälen."_s, false);
        row("youtube 4 GB", C::youtube, P::post, video(600, 30, 4000 * MB));
        row("youtube over 4 GB", C::youtube, P::post, video(600, 30, 4001 * MB),
            u"Video ist für YouTube zu groß (4,1 GB, höchstens 4 GB)."_s);
        row("youtube 5000 bytes", C::youtube, P::post, text(&TC::utf8, 5000));
        row("youtube 5001 bytes", C::youtube, P::post, text(&TC::utf8, 5001), u"Text ist für YouTube 1 Byte zu lang."_s);
        row("youtube 5010 bytes", C::youtube, P::reel, text(&TC::utf8, 5010), u"Text ist für YouTube 10 Bytes zu lang."_s);
        row("youtube description with <", C::youtube, P::post, captioned(u"Preise <b>fett</b>"_s),
            u"Text darf für YouTube kein „<“ oder „>“ enthalten."_s);
        row("youtube description with >", C::youtube, P::post, captioned(u"Kinder > 6 Jahre"_s),
            u"Text darf für YouTube kein „<“ oder „>“ enthalten."_s);
        row("youtube description with ‹guillemets›", C::youtube, P::post, captioned(u"«Sommerfest» ‹2025›"_s));
        row("youtube 60 hashtags", C::youtube, P::post, text(&TC::hashtags, 60));
        row("youtube 61 hashtags", C::youtube, P::post, text(&TC::hashtags, 61),
            u"YouTube ignoriert alle Hashtags, wenn es mehr als 60 sind."_s, false);
        row("youtube title", C::youtube, P::post, titled(u"Sommerfest 2025 > alles"_s),
            u"YouTube-Titel darf kein „<“ oder „>“ enthalten."_s);
        row("youtube title fine", C::youtube, P::post, titled(u"Sommerfest – 2025"_s));

        row("threads 5 min", C::threads, P::post, video(300));
        row("threads over 5 min", C::threads, P::post, video(301),
            u"Video ist für Threads 1 s zu lang (höchstens 5 min)."_s);
        row("threads 500", C::threads, P::post, text(&TC::threads, 500));
        row("threads 501", C::threads, P::post, text(&TC::threads, 501), u"Text ist für Threads 1 Zeichen zu lang."_s);
        row("threads 5 links", C::threads, P::post, text(&TC::links, 5));
        row("threads 7 links", C::threads, P::post, text(&TC::links, 7), u"Text hat 7 Links, Threads nimmt höchstens 5."_s);
        row("threads image over 8 MB", C::threads, P::post, image(9 * MB),
            u"Bild ist für Threads zu groß (9 MB, höchstens 8 MB)."_s);

        row("length unknown", C::tiktok, P::post, video(0),
            u"Die Länge des Videos ist unbekannt; TikTok prüft sie erst beim Hochladen."_s, false);
        row("length unknown, reel", C::instagram, P::reel, video(0),
            u"Die Länge des Videos ist unbekannt; Instagram prüft sie erst beim Hochladen."_s, false);

        // Several media: how many one post takes, whether pictures and videos go together, and in
        // which formats the pictures go.
        row("instagram 10 pictures", C::instagram, P::post, carrying(10));
        row("instagram 11 pictures", C::instagram, P::post, carrying(11),
            u"Instagram nimmt höchstens 10 Bilder und Videos."_s);
        row("instagram 5 pictures and 5 videos", C::instagram, P::job, carrying(5, 5));
        row("instagram 6 pictures and 5 videos", C::instagram, P::post, carrying(6, 5),
            u"Instagram nimmt höchstens 10 Bilder und Videos."_s);
        row("instagram png", C::instagram, P::post, carrying(2, 0, u"png"_s));
        row("instagram reel 1 video", C::instagram, P::reel, carrying(0, 1));
        row("instagram reel 2 videos", C::instagram, P::reel, carrying(0, 2),
            u"Instagram-Reel nimmt nur 1 Video."_s);
        row("instagram reel video and picture", C::instagram, P::reel, carrying(1, 1),
            u"Instagram-Reel nimmt keine Videos neben Bildern."_s);
        row("instagram story 1 picture", C::instagram, P::story, carrying(1));
        row("instagram story 2 pictures", C::instagram, P::story, carrying(2),
            u"Instagram-Story nimmt nur 1 Bild oder Video."_s);
        row("instagram story picture and video", C::instagram, P::story, carrying(1, 1),
            u"Instagram-Story nimmt nur 1 Bild oder Video."_s);

        row("facebook 10 pictures", C::facebook, P::post, carrying(10));
        row("facebook 11 pictures", C::facebook, P::post, carrying(11),
            u"Facebook nimmt höchstens 10 Bilder oder 1 Video."_s);
        row("facebook 1 video", C::facebook, P::post, carrying(0, 1));
        row("facebook 2 videos", C::facebook, P::post, carrying(0, 2),
            u"Facebook nimmt höchstens 10 Bilder oder 1 Video."_s);
        row("facebook video and picture", C::facebook, P::post, carrying(1, 1),
            u"Facebook nimmt keine Videos neben Bildern."_s);
        row("facebook reel 2 videos", C::facebook, P::reel, carrying(0, 2), u"Facebook-Reel nimmt nur 1 Video."_s);
        row("facebook story 1 video", C::facebook, P::story, carrying(0, 1));
        row("facebook story 2 videos", C::facebook, P::story, carrying(0, 2),
            u"Facebook-Story nimmt nur 1 Bild oder Video."_s);

        row("x 4 pictures", C::x, P::post, carrying(4));
        row("x 5 pictures", C::x, P::post, carrying(5), u"X nimmt höchstens 4 Bilder oder 1 Video."_s);
        row("x 1 video", C::x, P::post, carrying(0, 1));
        row("x 2 videos", C::x, P::post, carrying(0, 2), u"X nimmt höchstens 4 Bilder oder 1 Video."_s);
        row("x video and picture", C::x, P::post, carrying(1, 1), u"X nimmt keine Videos neben Bildern."_s);
        row("x video post 2 videos", C::x, P::reel, carrying(0, 2), u"X nimmt nur 1 Video."_s);

        row("linkedin 9 pictures", C::linkedin, P::post, carrying(9));
        row("linkedin 10 pictures", C::linkedin, P::post, carrying(10),
            u"LinkedIn nimmt höchstens 9 Bilder oder 1 Video."_s);
        row("linkedin 2 videos", C::linkedin, P::job, carrying(0, 2),
            u"LinkedIn nimmt höchstens 9 Bilder oder 1 Video."_s);
        row("linkedin video and picture", C::linkedin, P::post, carrying(1, 1),
            u"LinkedIn nimmt keine Videos neben Bildern."_s);

        row("threads 20", C::threads, P::post, carrying(10, 10));
        row("threads 21", C::threads, P::post, carrying(21), u"Threads nimmt höchstens 20 Bilder und Videos."_s);
        row("threads video post 2 videos", C::threads, P::reel, carrying(0, 2), u"Threads nimmt nur 1 Video."_s);
        row("threads video post video and picture", C::threads, P::reel, carrying(1, 1),
            u"Threads nimmt keine Videos neben Bildern."_s);

        row("tiktok 35 pictures", C::tiktok, P::post, carrying(35));
        row("tiktok 36 pictures", C::tiktok, P::post, carrying(36), u"TikTok nimmt höchstens 35 Bilder oder 1 Video."_s);
        row("tiktok 2 videos", C::tiktok, P::post, carrying(0, 2), u"TikTok nimmt höchstens 35 Bilder oder 1 Video."_s);
        row("tiktok video and picture", C::tiktok, P::post, carrying(1, 1),
            u"TikTok nimmt keine Videos neben Bildern."_s);
        row("tiktok video post 2 videos", C::tiktok, P::reel, carrying(0, 2), u"TikTok nimmt nur 1 Video."_s);
        row("tiktok jpeg", C::tiktok, P::post, carrying(3, 0, u"jpeg"_s));
        row("tiktok jpg", C::tiktok, P::post, carrying(3, 0, u"jpg"_s));
        row("tiktok webp", C::tiktok, P::post, carrying(3, 0, u"webp"_s));
        row("tiktok png", C::tiktok, P::post, carrying(1, 0, u"png"_s),
            u"TikTok nimmt Bilder nur als JPEG oder WebP („bild1.png“ ist PNG)."_s);
        row("tiktok 5 heic", C::tiktok, P::post, carrying(5, 0, u"heic"_s),
            u"TikTok nimmt Bilder nur als JPEG oder WebP („bild1.heic“ ist HEIC, „bild2.heic“ ist HEIC, "
            u"„bild3.heic“ ist HEIC und 2 weitere)."_s);
        row("tiktok format unknown", C::tiktok, P::post, carrying(2, 0, QString()));

        row("youtube 1 video", C::youtube, P::post, carrying(0, 1));
        row("youtube 2 videos", C::youtube, P::post, carrying(0, 2), u"YouTube nimmt nur 1 Video."_s);
        row("youtube video and picture", C::youtube, P::job, carrying(1, 1),
            u"YouTube nimmt keine Videos neben Bildern."_s);
        row("youtube short 2 videos", C::youtube, P::reel, carrying(0, 2), u"YouTube-Short nimmt nur 1 Video."_s);

        // The first comment, counted the network's way; where a network takes none, nothing holds it.
        const auto comment = [](const char *network, int over) {
            return u"Der erste Kommentar ist für "_s + QLatin1StringView(network) + u' ' + QString::number(over) +
                   u" Zeichen zu lang."_s;
        };
        row("instagram comment 2196", C::instagram, P::post, commented(&TC::graphemes, 2196));
        row("instagram comment 2197", C::instagram, P::post, commented(&TC::graphemes, 2197), comment("Instagram", 1));
        row("instagram reel comment 2208", C::instagram, P::reel, commented(&TC::graphemes, 2208),
            comment("Instagram", 12));
        row("instagram story comment", C::instagram, P::story, commented(&TC::graphemes, 5000));
        row("linkedin comment 1250", C::linkedin, P::job, commented(&TC::graphemes, 1250));
        row("linkedin comment 1251", C::linkedin, P::post, commented(&TC::graphemes, 1251), comment("LinkedIn", 1));
        row("x comment 280 weighted", C::x, P::post, commented(&TC::xWeighted, 280, commented(&TC::graphemes, 400)));
        row("x comment 320 weighted", C::x, P::post, commented(&TC::xWeighted, 320),
            u"Der erste Kommentar ist für X 40 gewichtete Zeichen zu lang."_s);
        row("facebook comment 63206", C::facebook, P::post, commented(&TC::graphemes, 63206));
        row("facebook comment 63207", C::facebook, P::reel, commented(&TC::graphemes, 63207), comment("Facebook", 1));
        row("facebook story comment", C::facebook, P::story, commented(&TC::graphemes, 70000));
        row("tiktok comment 150", C::tiktok, P::post, commented(&TC::graphemes, 150));
        row("tiktok comment 151", C::tiktok, P::reel, commented(&TC::graphemes, 151),
            u"TikTok zeigt Kommentare in der App nur bis 150 Zeichen; ob ein längerer erster Kommentar ankommt, "
            u"ist nicht dokumentiert."_s,
            false);
        row("threads comment", C::threads, P::post, commented(&TC::graphemes, 10000));
        row("youtube comment", C::youtube, P::post, commented(&TC::graphemes, 10000));
        row("no comment", C::instagram, P::post, {});

        // Each picture's description; the longest one says how far over they are.
        const auto description = [](const char *network, int over) {
            return u"Eine Bildbeschreibung ist für "_s + QLatin1StringView(network) + u' ' + QString::number(over) +
                   u" Zeichen zu lang."_s;
        };
        row("instagram description 1000", C::instagram, P::post, described(&TC::graphemes, {1000, 20}));
        row("instagram description 1001", C::instagram, P::post, described(&TC::graphemes, {20, 1001}),
            description("Instagram", 1));
        row("instagram story description", C::instagram, P::story, described(&TC::graphemes, {5000}));
        row("x description 1000", C::x, P::post, described(&TC::graphemes, {1000}));
        row("x description 1040", C::x, P::job, described(&TC::graphemes, {1040}), description("X", 40));
        row("x descriptions over, the longest named", C::x, P::post, described(&TC::graphemes, {1001, 1200, 10}),
            description("X", 200));
        row("linkedin description 4086", C::linkedin, P::post, described(&TC::graphemes, {4086}));
        row("linkedin description 4087", C::linkedin, P::post, described(&TC::graphemes, {4087}),
            description("LinkedIn", 1));
        row("facebook description", C::facebook, P::post, described(&TC::graphemes, {5000}));
        row("tiktok description", C::tiktok, P::post, described(&TC::graphemes, {5000}));
        row("threads description", C::threads, P::post, described(&TC::graphemes, {5000}));
    }

    void limits()
    {
        QFETCH(Channel, channel);
        QFETCH(PostFacts, facts);
        QFETCH(QString, finding);
        QFETCH(bool, blocks);
        const QList<Finding> found = preflight({channel}, facts);
        QStringList texts;
        for (const Finding &f : found)
            texts.append(f.text);
        if (finding.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(texts.join(u" | "_s)));
            return;
        }
        QCOMPARE(texts, QStringList{finding});
        QCOMPARE(found.first().blocks(), blocks);
        QCOMPARE(found.first().channel, channel);
        QVERIFY(!NetworkLimits::builtIn().source(found.first().source).url.isEmpty());
        // A length over a blocking maximum can be mended by trimming to that maximum.
        const bool trimmable = found.first().measure == Measure::videoSeconds && blocks &&
                               found.first().value > found.first().limit;
        QCOMPARE(found.first().trimTo.has_value(), trimmable);
        if (trimmable)
            QCOMPARE(*found.first().trimTo, found.first().limit);
    }

    // A post over several rules on its media hears each once, on every network in the targets' order.
    void severalMediaRules()
    {
        PostFacts facts = carrying(5, 1, u"png"_s);
        facts.type = PostType::post;
        const QList<Channel> targets{Channel::instagram, Channel::tiktok, Channel::x, Channel::threads};
        QCOMPARE(texts(preflight(targets, facts)),
                 (QStringList{u"tiktok: TikTok nimmt keine Videos neben Bildern."_s,
                              u"tiktok: TikTok nimmt Bilder nur als JPEG oder WebP („bild1.png“ ist PNG, "
                              u"„bild2.png“ ist PNG, „bild3.png“ ist PNG und 2 weitere)."_s,
                              u"x: X nimmt höchstens 4 Bilder oder 1 Video."_s,
                              u"x: X nimmt keine Videos neben Bildern."_s}));
        for (const Finding &f : preflight(targets, facts)) {
            QVERIFY(f.blocks());
            QVERIFY(!NetworkLimits::builtIn().source(f.source).url.isEmpty());
        }
        const Finding count = preflight({Channel::x}, facts).first();
        QCOMPARE(count.measure, Measure::mediaCount);
        QCOMPARE(count.value, 5.0);
        QCOMPARE(count.limit, 4.0);
    }

    // Without the list of media the post is checked as before: the rules on the media together hold
    // nothing back, whatever its one medium, on every network and post type.
    void noMediaListChangesNothing()
    {
        const NetworkLimits without = withoutMediaRules();
        QVERIFY(without.limits().size() > 40);
        QVERIFY(without.limits().size() < NetworkLimits::builtIn().limits().size());
        const QList<Channel> all(EnumCases<Channel>::values.cbegin(), EnumCases<Channel>::values.cend());
        for (PostType type : EnumCases<PostType>::values) {
            for (PostFacts facts : {PostFacts{}, image(30 * MB, {1080, 1920}), video(0), video(2000, 120, 5000 * MB),
                                    text(&TextCounts::utf16, 5000, image(MB))}) {
                facts.type = type;
                QCOMPARE(texts(preflight(all, facts)), texts(preflight(all, facts, without)));
            }
        }
        // The same media as a list: now they count.
        PostFacts facts = carrying(0, 2);
        facts.type = PostType::reel;
        QCOMPARE(texts(preflight({Channel::instagram}, facts)), QStringList{u"instagram: Instagram-Reel nimmt nur 1 Video."_s});
        facts.media.clear();
        QVERIFY(preflight({Channel::instagram}, facts).isEmpty());
    }

    // Which networks take a first comment and the pictures' descriptions, per post type: those the
    // service documents, never on a story, never a hand-off.
    void takes_data()
    {
        QTest::addColumn<Measure>("measure");
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<bool>("taken");
        using C = Channel;
        using P = PostType;
        const auto take = [](const char *name, Measure m, Channel c, PostType t, bool taken) {
            QTest::newRow(name) << m << c << t << taken;
        };
        const Measure comment = Measure::firstComment;
        const Measure description = Measure::altText;
        take("comment instagram post", comment, C::instagram, P::post, true);
        take("comment instagram reel", comment, C::instagram, P::reel, true);
        take("comment instagram story", comment, C::instagram, P::story, false);
        take("comment facebook job", comment, C::facebook, P::job, true);
        take("comment facebook story", comment, C::facebook, P::story, false);
        take("comment x post", comment, C::x, P::post, true);
        take("comment linkedin post", comment, C::linkedin, P::post, true);
        take("comment tiktok post", comment, C::tiktok, P::post, true);
        take("comment tiktok reel", comment, C::tiktok, P::reel, true);
        take("comment threads post", comment, C::threads, P::post, false);
        take("comment youtube post", comment, C::youtube, P::post, false);
        take("comment youtube short", comment, C::youtube, P::reel, false);
        take("comment whatsapp post", comment, C::whatsapp, P::post, false);
        take("comment indeed job", comment, C::indeed, P::job, false);
        take("description instagram post", description, C::instagram, P::post, true);
        take("description instagram story", description, C::instagram, P::story, false);
        take("description x post", description, C::x, P::post, true);
        take("description linkedin job", description, C::linkedin, P::job, true);
        take("description facebook post", description, C::facebook, P::post, false);
        take("description tiktok post", description, C::tiktok, P::post, false);
        take("description threads post", description, C::threads, P::post, false);
        take("description youtube post", description, C::youtube, P::post, false);
    }

    void takes()
    {
        QFETCH(Measure, measure);
        QFETCH(Channel, channel);
        QFETCH(PostType, type);
        QFETCH(bool, taken);
        QCOMPARE(NetworkLimits::builtIn().takes(measure, channel, type), taken);
    }

    // How many media the composer lets a post hold: the most any of the channels takes.
    void mostMedia_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<int>("most");
        using C = Channel;
        QTest::newRow("x") << QList<C>{C::x} << PostType::post << 4;
        QTest::newRow("x and linkedin") << QList<C>{C::x, C::linkedin} << PostType::post << 9;
        QTest::newRow("instagram and facebook") << QList<C>{C::instagram, C::facebook} << PostType::post << 10;
        QTest::newRow("instagram and threads") << QList<C>{C::instagram, C::threads} << PostType::job << 20;
        QTest::newRow("tiktok") << QList<C>{C::tiktok} << PostType::post << 35;
        QTest::newRow("youtube") << QList<C>{C::youtube} << PostType::post << 1;
        QTest::newRow("youtube and x") << QList<C>{C::youtube, C::x} << PostType::post << 4;
        QTest::newRow("reels") << QList<C>{C::instagram, C::tiktok, C::x, C::threads} << PostType::reel << 1;
        QTest::newRow("stories") << QList<C>{C::instagram, C::facebook} << PostType::story << 1;
        QTest::newRow("a hand-off") << QList<C>{C::whatsapp} << PostType::post << 1;
        QTest::newRow("no channel, post") << QList<C>{} << PostType::post << 35;
        QTest::newRow("no channel, job") << QList<C>{} << PostType::job << 20;
        QTest::newRow("no channel, reel") << QList<C>{} << PostType::reel << 1;
        QTest::newRow("no channel, story") << QList<C>{} << PostType::story << 1;
    }

    void mostMedia()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(PostType, type);
        QFETCH(int, most);
        QCOMPARE(lumen::mostMedia(channels, type), most);
    }

    // Before the export the file's size is not known: the export's most, over a limit, is a hint.
    void sizeBoundIsAHint()
    {
        PostFacts facts = video(120);
        facts.type = PostType::reel;
        facts.bytesBound = 313 * MB;
        const QList<Finding> found = preflight({Channel::instagram, Channel::facebook}, facts);
        QCOMPARE(found.size(), 2);
        // The network, not the post type, measures the file.
        QCOMPARE(found.at(0).text, u"Video kann bis zu 313 MB groß werden; Instagram nimmt höchstens 300 MB."_s);
        QVERIFY(!found.at(0).blocks());
        QCOMPARE(found.at(1).text, u"Video ist für Facebook-Reel 30 s zu lang (höchstens 90 s)."_s);
        QVERIFY(found.at(1).blocks());
    }

    void everyLimitHasItsDocument()
    {
        const NetworkLimits &table = NetworkLimits::builtIn();
        QVERIFY(table.limits().size() > 40);
        for (const NetworkLimit &limit : table.limits()) {
            const LimitSource source = table.source(limit.source);
            QVERIFY2(source.url.startsWith(u"https://"_s) && !source.title.isEmpty(), qPrintable(limit.source));
            QVERIFY(QDate::fromString(source.read, Qt::ISODate).isValid());
        }
        // A table with a measure or a document nobody knows is no table.
        const auto tableWith = [](const char *rule) {
            return QByteArray("{\"sources\": {\"a\": {}}, \"rules\": [") + rule + "]}";
        };
        QVERIFY(NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                              "\"measure\": \"text\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                               "\"measure\": \"weight\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                               "\"measure\": \"text\", \"level\": \"block\", \"source\": \"b\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], \"media\": [\"gif\"], "
                                               "\"measure\": \"text\", \"level\": \"block\", \"source\": \"a\"}")));
        // A caption's count knows only its ASCII characters.
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], \"forbidden\": \"«\", "
                                               "\"measure\": \"text\", \"level\": \"block\", \"source\": \"a\"}")));
        // A count has its bound, a format rule its formats (lowercase), and nothing else has formats.
        const std::optional<NetworkLimits> formats = NetworkLimits::fromJson(
            tableWith("{\"channels\": [\"tiktok\"], \"types\": [\"post\"], \"formats\": [\"jpeg\", \"webp\"], "
                      "\"measure\": \"imageFormat\", \"level\": \"block\", \"source\": \"a\"}"));
        QVERIFY(formats);
        QCOMPARE(formats->limits().first().formats, (QStringList{u"jpeg"_s, u"webp"_s}));
        QVERIFY(NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], \"media\": [\"image\"], "
                                              "\"measure\": \"mediaCount\", \"max\": 4, \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                               "\"measure\": \"mediaCount\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                               "\"measure\": \"mixedMedia\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], "
                                               "\"measure\": \"imageFormat\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], \"formats\": [\"PNG\"], "
                                               "\"measure\": \"imageFormat\", \"level\": \"block\", \"source\": \"a\"}")));
        QVERIFY(!NetworkLimits::fromJson(tableWith("{\"channels\": [\"x\"], \"types\": [\"post\"], \"formats\": [\"png\"], "
                                               "\"measure\": \"text\", \"level\": \"block\", \"source\": \"a\"}")));
        // Every new measure reads back under its own name.
        for (Measure m : {Measure::mediaCount, Measure::mixedMedia, Measure::imageFormat, Measure::firstComment,
                          Measure::altText})
            QVERIFY(std::any_of(table.limits().cbegin(), table.limits().cend(),
                                [m](const NetworkLimit &l) { return l.measure == m && rawValue(m) != QString(); }));
    }

    // A range the user sets is held to the video: swapped when backwards, cut at its ends, at least
    // one frame long; the whole video, or a video of unknown length, has no range.
    void trimRanges_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("wantStart"); // -1: no range
        QTest::addColumn<double>("wantEnd");
        const double frame = TrimRange::minimumLength;
        QTest::newRow("inside") << 1.0 << 4.0 << 10.0 << 1.0 << 4.0;
        QTest::newRow("start after end") << 5.0 << 2.0 << 10.0 << 2.0 << 5.0;
        QTest::newRow("beyond the video") << 8.0 << 15.0 << 10.0 << 8.0 << 10.0;
        QTest::newRow("before the video") << -3.0 << 4.0 << 10.0 << 0.0 << 4.0;
        QTest::newRow("zero length") << 2.0 << 2.0 << 10.0 << 2.0 << 2.0 + frame;
        QTest::newRow("zero length at the end") << 10.0 << 10.0 << 10.0 << 10.0 - frame << 10.0;
        QTest::newRow("whole video") << 0.0 << 10.0 << 10.0 << -1.0 << -1.0;
        QTest::newRow("length unknown") << 1.0 << 2.0 << 0.0 << -1.0 << -1.0;
        QTest::newRow("not a number") << qQNaN() << 2.0 << 10.0 << -1.0 << -1.0;
    }

    void trimRanges()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, duration);
        QFETCH(double, wantStart);
        QFETCH(double, wantEnd);
        const std::optional<TrimRange> range = TrimRange::within(start, end, duration);
        QCOMPARE(range.has_value(), wantStart >= 0);
        if (range) {
            QVERIFY(qFuzzyCompare(range->start + 1, wantStart + 1));
            QVERIFY(qFuzzyCompare(range->end + 1, wantEnd + 1));
        }
    }

    // The composer: blocking findings are notes (after the media notes of the Parts), hints come
    // separately, and each counter counts the network's way.
    void composerUsesTheNetworksCounts()
    {
        test::resetUserState();
        auto credentials = std::make_shared<test::MemoryCredentialStore>();
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        credentials->items.insert(Secrets::xApiKeyEntry.toString(), u"XKEY"_s);
        credentials->items.insert(Secrets::xApiSecretEntry.toString(), u"XSECRET"_s);
        Secrets::install(credentials);
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        store.setPostType(PostType::post);
        store.setChannels({Channel::instagram, Channel::x, Channel::threads, Channel::tiktok});
        // 140 families: 140 characters, 280 for X, 3,500 bytes for Threads, 1,540 code units for TikTok.
        store.setCaption(u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s.repeated(140));
        QCOMPARE(store.textCount(Channel::instagram).count, 140);
        QCOMPARE(store.textCount(Channel::x).count, 280);
        QCOMPARE(store.textCount(Channel::threads).count, 3500);
        QCOMPARE(store.textCount(Channel::tiktok).count, 1540);
        QVERIFY(store.notes().contains(u"Text ist für Threads 3000 Zeichen zu lang."_s));
        QVERIFY(!store.notes().join(u'|').contains(u"Text ist für X"_s));

        MediaItem clip;
        clip.url = QUrl::fromLocalFile(u"/tmp/clip.mp4"_s);
        clip.kind = MediaItem::Kind::video;
        clip.size = QSizeF(1080, 1920);
        clip.duration = 150;
        clip.frameRate = 29.97;
        store.setMedia(clip);
        store.setCaption(u"Sommerfest"_s);
        // The export's most at 150 s is over Instagram's 300 MB: a hint until the export tells.
        QCOMPARE(store.hints(),
                 (QStringList{u"Video kann bis zu 390,2 MB groß werden; Instagram nimmt höchstens 300 MB."_s,
                              u"X nimmt Videos über 140 s nur bei manchen Konten."_s,
                              u"X nimmt Videos über 1280 × 1024 Pixel nur bei manchen Konten."_s}));
        store.setPostType(PostType::reel);
        store.setChannels({Channel::facebook});
        QCOMPARE(store.notes(), QStringList{u"Video ist für Facebook-Reel 60 s zu lang (höchstens 90 s)."_s});
        QCOMPARE(store.findings().first().trimTo, 90.0);
        // Trimming to the offered length mends it; the range belongs to the medium.
        store.setTrim(20, 150);
        store.trimTo(90);
        QCOMPARE(store.media()->trim, (TrimRange{20, 110}));
        QVERIFY(store.notes().isEmpty());
        store.setMedia(clip);
        QVERIFY(!store.media()->trim);
    }
};

QTEST_GUILESS_MAIN(TestPreflight)
#include "tst_preflight.moc"
