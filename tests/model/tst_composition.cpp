#include "history/HistoryEntry.h"
#include "model/Composition.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

MediaItem medium(const QString &file, MediaItem::Kind kind, QPointF focus = {0.5, 0.5})
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(file);
    m.kind = kind;
    m.focus = focus;
    return m;
}

Composition carousel()
{
    Composition post;
    post.caption = u"Wochenmarkt „Süd“ 🍓\n#markt"_s;
    post.channels = {Channel::tiktok, Channel::instagram, Channel::threads};
    post.postType = PostType::post;
    post.ratio = Ratio::feed;
    post.location = u"Wien"_s;
    post.youtubeTitle = u"Wochenmarkt"_s;
    post.music = MusicMode::own;
    post.musicFile = u"/home/m/Musik/lied.mp3"_s;
    post.musicVolume = 55;
    post.originalVolume = 0;
    post.schedule = QDateTime(QDate(2026, 12, 19), QTime(8, 30), Qt::UTC);
    MediaItem video = medium(u"/home/m/Bilder/stand.mp4"_s, MediaItem::Kind::video, {0.25, 0.75});
    video.trim = TrimRange{1.5, 9.25};
    video.follow = true;
    video.followOffset = {0.125, -0.0625};
    post.media = {medium(u"/home/m/Bilder/äpfel.jpg"_s, MediaItem::Kind::image, {0.1, 0.9}), video,
                  medium(u"/home/m/Bilder/käse.heic"_s, MediaItem::Kind::image)};
    return post;
}

} // namespace

class TestComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Everything the post is made of survives its JSON form, through text, in the post's order.
    void roundTrip()
    {
        const Composition post = carousel();
        const QByteArray text = QJsonDocument(post.toJson()).toJson(QJsonDocument::Compact);
        const std::optional<Composition> back = Composition::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(*back, post);
        QCOMPARE(back->media.at(1).url.toLocalFile(), u"/home/m/Bilder/stand.mp4"_s);
        QCOMPARE(post.toJson().value(u"version"_s).toInt(), 1);

        const Composition empty;
        QCOMPARE(Composition::fromJson(empty.toJson()), std::optional(empty));
    }

    // What a reader makes of forms it did not write itself.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("media");
        QTest::addColumn<QString>("check"); // what else holds, see below

        QTest::newRow("newer version") << QByteArray(R"({"version": 2, "caption": "x"})") << false << 0 << QString();
        QTest::newRow("no version") << QByteArray(R"({"caption": "x"})") << false << 0 << QString();
        QTest::newRow("version as text") << QByteArray(R"({"version": "1"})") << false << 0 << QString();
        QTest::newRow("only a version") << QByteArray(R"({"version": 1})") << true << 0 << u"defaults"_s;
        QTest::newRow("unknown channel skipped, twice once")
            << QByteArray(R"({"version": 1, "channels": ["x", "myspace", "x", "linkedin"]})") << true << 0
            << u"channels x,linkedin"_s;
        QTest::newRow("medium without file dropped")
            << QByteArray(R"({"version": 1, "media": [{"kind": "image"}, {"file": "/a.jpg"}, 7]})") << true << 1
            << u"image"_s;
        QTest::newRow("focus held to the frame")
            << QByteArray(R"({"version": 1, "media": [{"file": "/a.jpg", "focus": [-3, 1.5]}]})") << true << 1
            << u"focus 0,1"_s;
        QTest::newRow("trim backwards ignored")
            << QByteArray(R"({"version": 1, "media": [{"file": "/a.mp4", "kind": "video", "trim": [5, 2]}]})")
            << true << 1 << u"untrimmed"_s;
        QTest::newRow("trim of three numbers ignored")
            << QByteArray(R"({"version": 1, "media": [{"file": "/a.mp4", "kind": "video", "trim": [1, 2, 3]}]})")
            << true << 1 << u"untrimmed"_s;
        QTest::newRow("volume beyond 100 held")
            << QByteArray(R"({"version": 1, "music": {"mode": "own", "volume": 400, "originalVolume": -5}})")
            << true << 0 << u"volumes 100,0"_s;
        QTest::newRow("bad schedule means at once")
            << QByteArray(R"({"version": 1, "schedule": "morgen früh"})") << true << 0 << u"at once"_s;
    }

    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        QFETCH(int, media);
        QFETCH(QString, check);
        const std::optional<Composition> post = Composition::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(post.has_value(), read);
        if (!post)
            return;
        QCOMPARE(post->media.size(), media);
        if (check == u"defaults"_s) {
            QCOMPARE(post->postType, PostType::post);
            QCOMPARE(post->ratio, Ratio::portrait);
            QCOMPARE(post->music, MusicMode::original);
            QCOMPARE(post->musicVolume, 80.0);
        } else if (check == u"channels x,linkedin"_s) {
            QCOMPARE(post->channels, (QList<Channel>{Channel::x, Channel::linkedin}));
        } else if (check == u"image"_s) {
            QCOMPARE(post->media.first().kind, MediaItem::Kind::image);
        } else if (check == u"focus 0,1"_s) {
            QCOMPARE(post->media.first().focus, QPointF(0, 1));
        } else if (check == u"untrimmed"_s) {
            QVERIFY(!post->media.first().trim);
        } else if (check == u"volumes 100,0"_s) {
            QCOMPARE(post->musicVolume, 100.0);
            QCOMPARE(post->originalVolume, 0.0);
        } else if (check == u"at once"_s) {
            QVERIFY(!post->schedule);
        }
    }

    // A history entry holds the post as its content; one kept before a post had several media reads
    // as a post of its one medium.
    void historyEntryContent()
    {
        HistoryEntry entry;
        entry.setContent(carousel());
        QCOMPARE(entry.content(), carousel());
        QCOMPARE(entry.media.size(), 3);
        QCOMPARE(entry.mediaSource, u"/home/m/Bilder/äpfel.jpg"_s);
        QVERIFY(!entry.isVideo);
        QCOMPARE(entry.mediaName(), u"3 Medien"_s);

        HistoryEntry older;
        older.caption = u"Alt"_s;
        older.mediaSource = u"/home/m/clip.mp4"_s;
        older.isVideo = true;
        older.exportPath = u"/home/m/Exporte/a.mp4"_s;
        older.accessUrl = u"https://cdn.example/a.mp4"_s;
        const QList<HistoryMedium> recorded = older.recordedMedia();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().medium.kind, MediaItem::Kind::video);
        QCOMPARE(recorded.first().accessUrl, u"https://cdn.example/a.mp4"_s);
        QCOMPARE(older.content().media.size(), 1);
        QCOMPARE(older.mediaName(), u"clip.mp4"_s);
    }
};

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
