#include "Fixtures.h"
#include "TestEnvironment.h"

#include "media/CropRule.h"
#include "media/MediaError.h"
#include "media/MediaProcessor.h"
#include "model/PublishError.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <cmath>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QStringList lavfi(const QString &graph)
{
    return {u"-f"_s, u"lavfi"_s, u"-i"_s, graph};
}

const QStringList fastVideo = {u"-c:v"_s,      u"libx264"_s,  u"-preset"_s,
                               u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s};

// A small test picture with a 440 Hz tone (amplitude 1/8), or without sound.
QString clip(const QString &name, double seconds, const QString &rate, bool sound, QSize size = {320, 240})
{
    QStringList args = lavfi(u"testsrc2=size=%1x%2:rate=%3"_s.arg(size.width()).arg(size.height()).arg(rate));
    if (sound)
        args += lavfi(u"sine=frequency=440:sample_rate=48000"_s);
    args += {u"-t"_s, QString::number(seconds)};
    args += fastVideo;
    if (sound)
        args += {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"192k"_s};
    return test::ffmpegFixture(name, args);
}

QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &s : probe[u"streams"_s].toArray()) {
        if (s[u"codec_type"_s].toString() == type)
            return s.toObject();
    }
    return {};
}

bool near(QRgb actual, QColor expected)
{
    return std::abs(qRed(actual) - expected.red()) < 60 && std::abs(qGreen(actual) - expected.green()) < 60 &&
           std::abs(qBlue(actual) - expected.blue()) < 60;
}

double decibels(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-9));
}

} // namespace

class TestVideoExport : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    int exports = 0;

    // Names have a resolution of one second: every export gets a folder of its own.
    QString nextFolder()
    {
        const QString folder = out.filePath(QString::number(++exports));
        QDir().mkpath(folder);
        return folder;
    }

    QString exportOf(const QString &source, Ratio ratio, QPointF focus = {0.5, 0.5},
                     MusicMode music = MusicMode::none, std::optional<QString> musicFile = std::nullopt,
                     double musicVolume = 0.8, double originalVolume = 0.2)
    {
        return MediaProcessor::exportVideo(source, ratio, focus, music, musicFile, musicVolume,
                                           originalVolume, {}, nextFolder());
    }

private Q_SLOTS:
    void formatSizesAndEncoding_data();
    void formatSizesAndEncoding();
    void frameRates_data();
    void frameRates();
    void cornersProveTheCrop_data();
    void cornersProveTheCrop();
    void phoneVideoComesOutUpright();
    void soundByMode_data();
    void soundByMode();
    void musicLevelsLoopsAndFade();
    void soundKeepsItsOffset();
    void failures_data();
    void failures();
    void realFiles_data();
    void realFiles();
};

void TestVideoExport::formatSizesAndEncoding_data()
{
    QTest::addColumn<Ratio>("ratio");
    for (Ratio r : EnumCases<Ratio>::values)
        QTest::addRow("%s", qPrintable(rawValue(r))) << r;
}

void TestVideoExport::formatSizesAndEncoding()
{
    QFETCH(Ratio, ratio);
    const QString source = clip(u"plain-1s.mp4"_s, 1, u"30"_s, true);
    QVERIFY(!source.isEmpty());
    std::vector<double> progress;
    const QString file = MediaProcessor::exportVideo(
        source, ratio, {0.5, 0.5}, MusicMode::original, std::nullopt, 0.8, 0.2,
        [&](double p) { progress.push_back(p); }, nextFolder());
    QVERIFY(QFileInfo(file).fileName().startsWith(u"Lumen Publish "_s));
    QVERIFY(file.endsWith(u".mp4"_s));
    QVERIFY(!QFile::exists(file + u".part"_s));

    const QJsonObject probe = test::ffprobe(file);
    const QJsonObject video = streamOf(probe, u"video"_s);
    const QSize size = outputSize(ratio);
    QCOMPARE(video[u"codec_name"_s].toString(), u"h264"_s);
    QCOMPARE(video[u"profile"_s].toString(), u"High"_s);
    QCOMPARE(video[u"width"_s].toInt(), size.width());
    QCOMPARE(video[u"height"_s].toInt(), size.height());
    QCOMPARE(video[u"pix_fmt"_s].toString(), u"yuv420p"_s);
    QCOMPARE(video[u"color_primaries"_s].toString(), u"bt709"_s);
    QCOMPARE(video[u"color_transfer"_s].toString(), u"bt709"_s);
    QCOMPARE(video[u"color_space"_s].toString(), u"bt709"_s);
    QCOMPARE(video[u"r_frame_rate"_s].toString(), u"30/1"_s);
    QCOMPARE(video[u"nb_frames"_s].toString(), u"30"_s);
    const QJsonObject audio = streamOf(probe, u"audio"_s);
    QCOMPARE(audio[u"codec_name"_s].toString(), u"aac"_s);
    QCOMPARE(audio[u"profile"_s].toString(), u"LC"_s);
    QCOMPARE(audio[u"sample_rate"_s].toString(), u"48000"_s);
    QCOMPARE(audio[u"channels"_s].toInt(), 2);
    QVERIFY(std::abs(audio[u"bit_rate"_s].toString().toDouble() - 192000) < 40000);

    // The index sits before the media data, so playback can start while the file still loads.
    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray head = bytes.read(1 << 20);
    QVERIFY(head.indexOf("moov") >= 0);
    QVERIFY(head.indexOf("moov") < head.indexOf("mdat"));
    QVERIFY(!progress.empty());
    QVERIFY(progress.back() > 0.9 && progress.back() <= 1.0);
}

void TestVideoExport::frameRates_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("29.97") << u"30000/1001"_s << u"30/1"_s;
    QTest::newRow("23.976") << u"24000/1001"_s << u"24/1"_s;
    QTest::newRow("59.94") << u"60000/1001"_s << u"60/1"_s;
    QTest::newRow("120") << u"120"_s << u"60/1"_s;
    QTest::newRow("12") << u"12"_s << u"24/1"_s;
}

void TestVideoExport::frameRates()
{
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    const QString source =
        clip(u"rate-"_s + QString(rate).replace(u'/', u'-') + u".mp4"_s, 0.5, rate, false, {64, 48});
    QVERIFY(!source.isEmpty());
    const double duration = test::ffprobe(source)[u"format"_s][u"duration"_s].toString().toDouble();
    const QJsonObject video = streamOf(test::ffprobe(exportOf(source, Ratio::square)), u"video"_s);
    QCOMPARE(video[u"r_frame_rate"_s].toString(), expected);
    const int fps = expected.section(u'/', 0, 0).toInt();
    // Constant rate over [0, D): every frame slot up to the end is filled.
    QCOMPARE(video[u"nb_frames"_s].toString().toInt(), int(std::ceil(duration * fps - 1e-6)));
}

void TestVideoExport::cornersProveTheCrop_data()
{
    QTest::addColumn<QPointF>("focus");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");
    QTest::newRow("left") << QPointF(0, 0) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("right") << QPointF(1, 1) << QColor(Qt::green) << QColor(Qt::yellow);
}

void TestVideoExport::cornersProveTheCrop()
{
    QFETCH(QPointF, focus);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    const QString source = test::ffmpegFixture(
        u"quadrants.mp4"_s,
        lavfi(
            u"color=c=red:s=400x300:r=30:d=1,drawbox=x=200:y=0:w=200:h=150:c=lime:t=fill,"
            u"drawbox=x=0:y=150:w=200:h=150:c=blue:t=fill,drawbox=x=200:y=150:w=200:h=150:c=yellow:t=fill"_s) +
            fastVideo);
    QVERIFY(!source.isEmpty());
    const QImage frame = test::frameAt(exportOf(source, Ratio::portrait, focus), 0.5);
    QCOMPARE(frame.size(), QSize(1080, 1920));
    // A 9:16 window of a 400 × 300 picture is 168.75 wide: it lies inside one half.
    for (const QPoint p : {QPoint(20, 20), QPoint(1060, 20)})
        QVERIFY2(near(frame.pixel(p), top), qPrintable(QColor(frame.pixel(p)).name()));
    for (const QPoint p : {QPoint(20, 1900), QPoint(1060, 1900)})
        QVERIFY2(near(frame.pixel(p), bottom), qPrintable(QColor(frame.pixel(p)).name()));
}

void TestVideoExport::phoneVideoComesOutUpright()
{
    const QString stored = test::ffmpegFixture(
        u"export-stored-640x360.mp4"_s,
        lavfi(u"color=c=red:s=640x360:r=30:d=1,drawbox=y=180:h=180:c=blue:t=fill"_s) + fastVideo);
    const QString phone =
        test::ffmpegFixture(u"export-phone-640x360.mp4"_s,
                            {u"-i"_s, stored, u"-c"_s, u"copy"_s, u"-metadata:s:v:0"_s, u"rotate=270"_s});
    QVERIFY(!phone.isEmpty());
    const QString file = exportOf(phone, Ratio::portrait, {0, 0});
    const QImage frame = test::frameAt(file, 0.5);
    QCOMPARE(frame.size(), QSize(1080, 1920));
    // Shown upright the stored top (red) is on the right; 9:16 takes the whole upright picture.
    QVERIFY2(near(frame.pixel(1000, 960), Qt::red), qPrintable(QColor(frame.pixel(1000, 960)).name()));
    QVERIFY2(near(frame.pixel(80, 960), Qt::blue), qPrintable(QColor(frame.pixel(80, 960)).name()));
    // The output is upright itself: no display matrix is left for players to apply.
    const QJsonObject video = streamOf(test::ffprobe(file), u"video"_s);
    QVERIFY(!QJsonDocument(video).toJson().contains("rotation"));
}

void TestVideoExport::soundByMode_data()
{
    QTest::addColumn<MusicMode>("mode");
    QTest::addColumn<bool>("sourceHasSound");
    QTest::addColumn<QString>("music"); // "", "tone", "short", "image"
    QTest::addColumn<bool>("sound");

    QTest::newRow("original") << MusicMode::original << true << QString() << true;
    QTest::newRow("none, although there is sound") << MusicMode::none << true << u"tone"_s << false;
    QTest::newRow("original of a silent source") << MusicMode::original << false << QString() << false;
    QTest::newRow("own without a music file") << MusicMode::own << true << QString() << true;
    QTest::newRow("own, silent source: music only") << MusicMode::own << false << u"tone"_s << true;
    QTest::newRow("own, music too short, silent source") << MusicMode::own << false << u"short"_s << false;
    QTest::newRow("own, music is a picture") << MusicMode::own << true << u"image"_s << true;
}

void TestVideoExport::soundByMode()
{
    QFETCH(MusicMode, mode);
    QFETCH(bool, sourceHasSound);
    QFETCH(QString, music);
    QFETCH(bool, sound);
    const QString source = sourceHasSound ? clip(u"sound-1s.mp4"_s, 1, u"30"_s, true, {64, 48})
                                          : clip(u"silent-1s.mp4"_s, 1, u"30"_s, false, {64, 48});
    std::optional<QString> musicFile;
    if (music == u"tone")
        musicFile = test::ffmpegFixture(u"tone-2s.wav"_s, lavfi(u"sine=frequency=1000:duration=2"_s));
    else if (music == u"short")
        musicFile = test::ffmpegFixture(u"tone-0.4s.wav"_s, lavfi(u"sine=frequency=1000:duration=0.4"_s));
    else if (music == u"image")
        musicFile = test::ffmpegFixture(u"music-picture.png"_s, lavfi(u"color=c=gray:s=16x16:d=0.1"_s) +
                                                                    QStringList{u"-frames:v"_s, u"1"_s});
    const QJsonObject probe = test::ffprobe(exportOf(source, Ratio::square, {0.5, 0.5}, mode, musicFile));
    QCOMPARE(!streamOf(probe, u"audio"_s).isEmpty(), sound);
}

void TestVideoExport::musicLevelsLoopsAndFade()
{
    // Ten seconds of a 440 Hz original; four seconds of music: 1 kHz for 3.5 s, then half a second of quiet.
    const QString source = clip(u"tone-10s.mp4"_s, 10, u"24"_s, true, {64, 48});
    const QString music = test::ffmpegFixture(
        u"music-4s.wav"_s, lavfi(u"sine=frequency=1000:sample_rate=48000:duration=3.5"_s) +
                               QStringList{u"-af"_s, u"apad=whole_dur=4"_s, u"-c:a"_s, u"pcm_s16le"_s});
    QVERIFY(!source.isEmpty() && !music.isEmpty());
    const std::vector<float> original = test::monoSamples(source);
    const std::vector<float> tune = test::monoSamples(music);
    const double originalLevel = test::toneAmplitude(original, 440, 1, 3);
    const double musicLevel = test::toneAmplitude(tune, 1000, 1, 3);
    QVERIFY(originalLevel > 0.05 && musicLevel > 0.05);

    const QString file = exportOf(source, Ratio::square, {0.5, 0.5}, MusicMode::own, music, 0.5, 0.25);
    const std::vector<float> mixed = test::monoSamples(file);
    QVERIFY(mixed.size() > 9.9 * 48000);

    // Each at its own gain, summed without normalising (within 1 dB).
    const double orig = test::toneAmplitude(mixed, 440, 1, 3) / originalLevel;
    const double tone = test::toneAmplitude(mixed, 1000, 1, 3) / musicLevel;
    QVERIFY2(std::abs(decibels(orig) - decibels(0.25)) < 1, qPrintable(QString::number(decibels(orig))));
    QVERIFY2(std::abs(decibels(tone) - decibels(0.5)) < 1, qPrintable(QString::number(decibels(tone))));

    // Loop points: the music's quiet half-second recurs at 3.5–4 s and 7.5–8 s, the tone restarts at 4 s
    // and 8 s.
    const auto musicAt = [&](double from, double to) {
        return test::toneAmplitude(mixed, 1000, from, to) / musicLevel;
    };
    QVERIFY(musicAt(3.6, 3.95) < 0.05);
    QVERIFY(std::abs(decibels(musicAt(4.05, 4.45)) - decibels(0.5)) < 1);
    QVERIFY(musicAt(7.6, 7.95) < 0.05);
    QVERIFY(std::abs(decibels(musicAt(8.05, 8.45)) - decibels(0.5)) < 1);
    // The fade: full until 8.5 s, half-way down at 9.25 s, silent at the end.
    QVERIFY2(std::abs(musicAt(9.2, 9.3) - 0.25) < 0.05, qPrintable(QString::number(musicAt(9.2, 9.3))));
    QVERIFY(musicAt(9.95, 10.0) < 0.05);
    // The original goes on to the end at its own gain.
    QVERIFY(std::abs(decibels(test::toneAmplitude(mixed, 440, 9.5, 9.9) / originalLevel) - decibels(0.25)) <
            1);
}

void TestVideoExport::soundKeepsItsOffset()
{
    const QString picture = clip(u"late-picture.mp4"_s, 1.5, u"30"_s, false, {64, 48});
    const QString late = test::ffmpegFixture(
        u"late-sound.mp4"_s, {u"-i"_s, picture, u"-itsoffset"_s, u"0.2"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=440:sample_rate=48000:duration=1"_s, u"-map"_s, u"0:v"_s,
                              u"-map"_s, u"1:a"_s, u"-c:v"_s, u"copy"_s, u"-c:a"_s, u"aac"_s});
    QVERIFY(!late.isEmpty());
    const double sourceStart =
        streamOf(test::ffprobe(late), u"audio"_s)[u"start_time"_s].toString().toDouble();
    QVERIFY2(std::abs(sourceStart - 0.2) < 0.03, qPrintable(QString::number(sourceStart)));
    const QString file = exportOf(late, Ratio::square, {0.5, 0.5}, MusicMode::original);
    const QJsonObject audio = streamOf(test::ffprobe(file), u"audio"_s);
    // The stream begins late (its start also counts the encoder's priming samples) …
    const double start = audio[u"start_time"_s].toString().toDouble();
    QVERIFY2(start > 0.1 && start < 0.25, qPrintable(QString::number(start)));
    // … and the tone is heard from 0.2 s on, as in the source.
    const std::vector<float> sound = test::monoSamples(file);
    const std::vector<float> reference = test::monoSamples(late);
    const double level = test::toneAmplitude(reference, 440, 0.4, 0.9);
    QVERIFY(level > 0.05);
    // The decoded samples begin at the stream's start: quiet until 0.2 s, the tone after it.
    QVERIFY(test::toneAmplitude(sound, 440, 0, 0.19 - start) / level < 0.1);
    QVERIFY(test::toneAmplitude(sound, 440, 0.25 - start, 0.6 - start) / level > 0.9);
}

void TestVideoExport::failures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected"); // a PublishError's text, or "engine:" for the engine's own error
    QTest::newRow("no picture") << u"sound-only"_s << u"Im Video wurde keine Bildspur gefunden."_s;
    QTest::newRow("zero bytes") << u"empty"_s << u"engine:"_s;
    // Either refused while reading (the engine's text) or while decoding.
    QTest::newRow("picture cannot be decoded") << u"garbled"_s << u"Video-Export fehlgeschlagen: |engine:"_s;
}

void TestVideoExport::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QString file;
    if (source == u"sound-only") {
        file = test::ffmpegFixture(u"sound-only.mp4"_s, lavfi(u"sine=frequency=440:duration=1"_s) +
                                                            QStringList{u"-c:a"_s, u"aac"_s});
    } else if (source == u"empty") {
        file = test::fileFixture(u"empty.mp4"_s, {});
    } else {
        // A real container whose picture data is overwritten with noise.
        QFile good(clip(u"plain-1s.mp4"_s, 1, u"30"_s, true));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        const qsizetype mdat = bytes.indexOf("mdat");
        QVERIFY(mdat > 0);
        for (qsizetype i = mdat + 8; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        file = test::fileFixture(u"garbled.mp4"_s, bytes);
    }
    QVERIFY(!file.isEmpty());
    const QString folder = nextFolder();
    try {
        (void)MediaProcessor::exportVideo(file, Ratio::square, {0.5, 0.5}, MusicMode::original, std::nullopt,
                                          0.8, 0.2, {}, folder);
        QFAIL("the export did not fail");
    } catch (const PublishError &e) {
        QVERIFY2(e.text().startsWith(expected.section(u'|', 0, 0)), qPrintable(e.text()));
    } catch (const MediaError &e) {
        QVERIFY2(expected.endsWith(u"engine:"_s), qPrintable(e.description()));
        QVERIFY(!e.description().isEmpty());
    }
    // Nothing half-written is left behind, under the final name or any other.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestVideoExport::realFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Ratio>("ratio");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("sound");
    QTest::newRow("iphone mov, 90°, 29.97, mono")
        << u"video/phone_iphone6_h264_rot90_gps.mov"_s << Ratio::portrait << u"30/1"_s << 121 << true;
    QTest::newRow("29.97 with late sound")
        << u"video/h264_2997_1080x720_audio_starts_0.044s.mp4"_s << Ratio::feed << u"30/1"_s << 31 << true;
    QTest::newRow("hevc 4k vfr, no sound")
        << u"video/vfr_quicktime_hevc_3840x2160_no_audio.mov"_s << Ratio::wide << u"24/1"_s << 24 << false;
    QTest::newRow("180°, no sound") << u"video/phone_pixel7_h264_rot180_no_audio.mp4"_s << Ratio::square
                                    << u"30/1"_s << 37 << false;
    QTest::newRow("4k60 portrait, 0.3 s")
        << u"video/phone_android12_h264_4k60_rot90_0.3s.mp4"_s << Ratio::portrait << u"60/1"_s << 19 << true;
    QTest::newRow("truncated") << u"broken/truncated_mdat_cut.mp4"_s << Ratio::square << u"30/1"_s << 31
                               << true;
}

void TestVideoExport::realFiles()
{
    QFETCH(QString, file);
    QFETCH(Ratio, ratio);
    QFETCH(QString, rate);
    QFETCH(int, frames);
    QFETCH(bool, sound);
    const QString source = test::realFile(file);
    if (source.isEmpty())
        QSKIP("the real media files (../shared/testdata) are not on this machine");
    const QJsonObject probe = test::ffprobe(exportOf(source, ratio, {0.5, 0.5}, MusicMode::original));
    const QJsonObject video = streamOf(probe, u"video"_s);
    QCOMPARE(video[u"codec_name"_s].toString(), u"h264"_s);
    QCOMPARE(video[u"pix_fmt"_s].toString(), u"yuv420p"_s);
    QCOMPARE(QSize(video[u"width"_s].toInt(), video[u"height"_s].toInt()), outputSize(ratio));
    QCOMPARE(video[u"r_frame_rate"_s].toString(), rate);
    QVERIFY2(std::abs(video[u"nb_frames"_s].toString().toInt() - frames) <= 1,
             qPrintable(video[u"nb_frames"_s].toString()));
    QCOMPARE(!streamOf(probe, u"audio"_s).isEmpty(), sound);
}

LUMEN_TEST_MAIN(TestVideoExport)
#include "tst_videoexport.moc"
