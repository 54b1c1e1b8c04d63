#include "Fixtures.h"
#include "HeldThreadPool.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "media/MediaTypes.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Stored 1920 × 1080 with the top half red and the bottom half blue, with the display matrix of a
// phone held upright (shown turned 90° clockwise): shown, red is on the right.
QString portraitPhoneClip(const QString &name, const QString &seconds)
{
    const QString stored = test::ffmpegFixture(
        u"stored-"_s + name,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=red:s=1920x1080:r=10,drawbox=y=540:h=540:c=blue:t=fill"_s,
         u"-t"_s, seconds, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s,
         u"yuv420p"_s});
    if (stored.isEmpty())
        return {};
    // The matrix survives only a stream copy; "rotate=270" is what phones write (shown as -90°).
    return test::ffmpegFixture(name,
                               {u"-i"_s, stored, u"-c"_s, u"copy"_s, u"-metadata:s:v:0"_s, u"rotate=270"_s});
}

bool reddish(QRgb c)
{
    return qRed(c) > 150 && qBlue(c) < 100;
}

bool bluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 100;
}

} // namespace

class TestMediaIntake : public QObject
{
    Q_OBJECT

    test::RecordingDesktop desktop;
    std::unique_ptr<PublishStore> store;

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        desktop.panels.clear();
        desktop.choice.reset();
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind"); // 0 video, 1 image, -1 refused
        for (const char *video : {"a.mp4", "a.MOV", "a.mov", "a.m4v", "a.mkv", "a.webm", "a.avi"})
            QTest::newRow(video) << QString::fromLatin1(video) << 0;
        for (const char *image :
             {"a.jpg", "a.JPEG", "a.png", "a.heic", "a.heif", "a.webp", "a.tif", "a.tiff", "a.gif"})
            QTest::newRow(image) << QString::fromLatin1(image) << 1;
        for (const char *other : {"a", "a.txt", "a.mp3", "a.pdf", "a.", ".mp4x"})
            QTest::newRow(other) << QString::fromLatin1(other) << -1;
    }

    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const auto actual = MediaTypes::kindOf(u"/tmp/"_s + name);
        QCOMPARE(actual.has_value(), kind >= 0);
        if (actual)
            QCOMPARE(int(*actual), kind);
    }

    void refusedFormatLeavesTheMediumAlone()
    {
        const MediaItem before{QUrl::fromLocalFile(u"/tmp/x.jpg"_s), MediaItem::Kind::image, {}, {10, 10}, 0};
        store->setMedia(before);
        store->setFocus({0.1, 0.2});
        store->load(QUrl::fromLocalFile(test::fileFixture(u"notes.txt"_s, "hello")));
        QCOMPARE(store->status(), u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        MediaItem focused = before; // the focus belongs to the medium
        focused.focus = {0.1, 0.2};
        QCOMPARE(store->media(), std::optional(focused));
        QCOMPARE(store->focus(), QPointF(0.1, 0.2));
    }

    void imageLoads()
    {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString file = test::imageFixture(u"intake.png"_s, picture);
        store->setFocus({0.9, 0.9});
        test::HeldThreadPool pool;
        store->load(QUrl::fromLocalFile(file));
        QCOMPARE(store->status(), u"Bild wird geladen …"_s); // at once, before the decode ends
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::info);
        pool.letGo();
        QTRY_COMPARE(store->status(), u"Bild geladen. Ausschnitt im Rahmen verschieben."_s);
        QVERIFY(store->media());
        QCOMPARE(store->media()->kind, MediaItem::Kind::image);
        QCOMPARE(store->media()->size, QSizeF(300, 200));
        QCOMPARE(store->media()->duration, 0.0);
        QCOMPARE(store->media()->preview.size(), QSize(300, 200));
        QCOMPARE(store->media()->url, QUrl::fromLocalFile(file));
        QCOMPARE(store->focus(), QPointF(0.5, 0.5));
    }

    void overlappingLoadsAreNotCancelled()
    {
        // A large image is still decoding when a small one is loaded; the small one finishes first and
        // the large one, finishing last, decides.
        const QString big = test::ffmpegFixture(u"intake-big.jpg"_s,
                                                {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=12000x6000"_s,
                                                 u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"8"_s});
        QVERIFY(!big.isEmpty());
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString small = test::imageFixture(u"intake-small.png"_s, picture);
        QList<QSizeF> applied;
        connect(store.get(), &PublishStore::mediaChanged, this,
                [&] { applied.append(store->media()->size); });
        store->load(QUrl::fromLocalFile(big));
        store->load(QUrl::fromLocalFile(small));
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 2, 60000);
        QCOMPARE(applied, (QList<QSizeF>{QSizeF(30, 20), QSizeF(8000, 4000)}));
        QCOMPARE(store->media()->url, QUrl::fromLocalFile(big));
    }

    void unreadableImageKeepsThePrevious()
    {
        const MediaItem before{QUrl::fromLocalFile(u"/tmp/x.mp4"_s), MediaItem::Kind::video, {}, {10, 10}, 3};
        store->setMedia(before);
        store->setFocus({0.1, 0.2});
        store->load(QUrl::fromLocalFile(
            test::fileFixture(u"renamed.jpg"_s, QByteArray("not a picture").repeated(40))));
        QTRY_COMPARE(store->status(), u"Das Bild konnte nicht gelesen werden."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        MediaItem focused = before; // the focus belongs to the medium
        focused.focus = {0.1, 0.2};
        QCOMPARE(store->media(), std::optional(focused));
        QCOMPARE(store->focus(), QPointF(0.1, 0.2));
    }

    void portraitVideoIsUpright()
    {
        const QString clip = portraitPhoneClip(u"portrait-2s.mp4"_s, u"2"_s);
        QVERIFY(!clip.isEmpty());
        const QString before = store->status();
        store->setFocus({0, 0});
        store->load(QUrl::fromLocalFile(clip));
        QCOMPARE(store->status(), before); // a video load says nothing until it is done
        QTRY_COMPARE_WITH_TIMEOUT(store->status(), u"Video geladen. Ausschnitt im Rahmen verschieben."_s,
                                  30000);
        const MediaItem &media = *store->media();
        QCOMPARE(media.kind, MediaItem::Kind::video);
        QCOMPARE(media.size, QSizeF(1080, 1920));
        QVERIFY(qAbs(media.duration - 2.0) < 0.05);
        QCOMPARE(media.preview.size(), QSize(720, 1280));
        QVERIFY(reddish(media.preview.pixel(700, 640)));
        QVERIFY(bluish(media.preview.pixel(20, 640)));
        QCOMPARE(store->focus(), QPointF(0.5, 0.5));
    }

    void shortClipPreviewsFromTheStart()
    {
        const QString clip = portraitPhoneClip(u"portrait-0.3s.mp4"_s, u"0.3"_s);
        QVERIFY(!clip.isEmpty());
        store->load(QUrl::fromLocalFile(clip));
        QTRY_VERIFY_WITH_TIMEOUT(store->media().has_value(), 30000);
        QVERIFY(!store->media()->preview.isNull());
        QVERIFY(reddish(store->media()->preview.pixel(700, 640)));
    }

    void realVideos_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QSize>("preview"); // empty: none
        QTest::newRow("android portrait 4k, 0.3 s") << u"video/phone_android12_h264_4k60_rot90_0.3s.mp4"_s
                                                    << QSizeF(2160, 3840) << 0.3127 << QSize(720, 1280);
        QTest::newRow("iphone mov rot 90")
            << u"video/phone_iphone6_h264_rot90_gps.mov"_s << QSizeF(320, 568) << 4.0017 << QSize(320, 568);
        QTest::newRow("pixel rot 180") << u"video/phone_pixel7_h264_rot180_no_audio.mp4"_s
                                       << QSizeF(1920, 1080) << 1.206 << QSize(1280, 720);
        QTest::newRow("hevc 4k vfr") << u"video/vfr_quicktime_hevc_3840x2160_no_audio.mov"_s
                                     << QSizeF(3840, 2160) << 1.0 << QSize(1280, 720);
        QTest::newRow("no video stream")
            << u"broken/audio_only_no_video_stream.mp4"_s << QSizeF(1920, 1080) << 1.089 << QSize();
        QTest::newRow("zero bytes") << u"broken/empty_zero_bytes.mp4"_s << QSizeF(1920, 1080) << 0.0
                                    << QSize();
        QTest::newRow("truncated") << u"broken/truncated_mdat_cut.mp4"_s << QSizeF(1080, 720) << 1.024
                                   << QSize(1080, 720);
    }

    void realVideos()
    {
        QFETCH(QString, file);
        QFETCH(QSizeF, size);
        QFETCH(double, duration);
        QFETCH(QSize, preview);
        const QString path = test::realFile(file);
        if (path.isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
        store->load(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(store->media().has_value(), 30000);
        QCOMPARE(store->media()->size, size);
        QVERIFY2(qAbs(store->media()->duration - duration) < 0.01,
                 qPrintable(QString::number(store->media()->duration)));
        QCOMPARE(store->media()->preview.size(), preview.isValid() ? preview : QSize(0, 0));
        QCOMPARE(store->status(), u"Video geladen. Ausschnitt im Rahmen verschieben."_s);
    }

    void chooseMediaOpensThePanel()
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        desktop.choice = test::imageFixture(u"chosen.png"_s, picture);
        store->chooseMedia();
        QTRY_VERIFY(store->media().has_value());
        QCOMPARE(desktop.panels.size(), 1);
        const QStringList patterns = desktop.panels.first().second;
        for (const char *p : {"*.mp4", "*.mov", "*.jpg", "*.png", "*.heic"})
            QVERIFY2(patterns.contains(QLatin1StringView(p)), p);
        QVERIFY(!patterns.contains(u"*.mp3"_s));

        desktop.choice.reset(); // cancelled: nothing happens
        const auto media = store->media();
        store->chooseMedia();
        QCOMPARE(store->media(), media);
    }

    void chooseMusicKeepsTheMode()
    {
        store->setMusic(MusicMode::none);
        desktop.choice = u"/tmp/song.mp3"_s;
        store->chooseMusic();
        QTRY_COMPARE(store->musicURL(), std::optional(QUrl::fromLocalFile(u"/tmp/song.mp3"_s)));
        QCOMPARE(store->music(), MusicMode::none);
        QVERIFY(desktop.panels.first().second.contains(u"*.mp3"_s));
        QVERIFY(desktop.panels.first().second.contains(u"*.wav"_s));
        QVERIFY(!desktop.panels.first().second.contains(u"*.mp4"_s));
    }
};

LUMEN_TEST_MAIN(TestMediaIntake)
#include "tst_mediaintake.moc"
