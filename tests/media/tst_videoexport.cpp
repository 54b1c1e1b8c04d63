/*
 * Exports generated and real clips with MediaProcessor::exportVideo and measures the resulting
 * files from outside. Each export goes to its own folder; then ffprobe reads the stream data, the
 * ffmpeg command line decodes brightness and sound, and the box list shows the MP4 structure.
 * Sources are built so that one number proves a property: coloured quadrants for the crop, a
 * brightness ramp for the trim, tones for gains, loops and fades. The failure tests catch the
 * thrown errors and then look into the folder for leftovers.
 */
#include "Fixtures.h"
#include "Mp4Boxes.h"
#include "TestEnvironment.h"

#include "media/CropRule.h"
#include "media/MediaError.h"
#include "media/MediaProcessor.h"
#include "model/PublishError.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Gives the arguments of one generated input. Several can be joined, but output options such as -t
// and -c:v must follow the last input, because ffmpeg applies options to the next file named.
QStringList lavfi(const QString &graph)
{
    return {u"-f"_s, u"lavfi"_s, u"-i"_s, graph};
}

// Ultrafast also means no B-frames, so the one test that needs them brings its own arguments. The
// pixel format is fixed so that the chroma layout does not depend on what a filter graph happens
// to deliver.
const QStringList fastVideo = {u"-c:v"_s,      u"libx264"_s,  u"-preset"_s,
                               u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s};

// A small test picture with a 440 Hz tone (amplitude 1/8), or without sound.
QString clip(const QString &name, double seconds, const QString &rate, bool sound, QSize size = {320, 240})
{
    QStringList args = lavfi(u"testsrc2=size=%1x%2:rate=%3"_s.arg(size.width()).arg(size.height()).arg(rate));
    if (sound)
        args += lavfi(u"sine=frequency=440:sample_rate=48000"_s);
    // Both generated inputs are endless. Placed after them, -t limits the output and so ends
    // picture and sound together.
    args += {u"-t"_s, QString::number(seconds)};
    args += fastVideo;
    if (sound)
        args += {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"192k"_s};
    return test::ffmpegFixture(name, args);
}

// Returns the first stream of the type, or an empty object. Tests use isEmpty() on the result to
// tell whether there is sound at all.
QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &s : probe[u"streams"_s].toArray()) {
        if (s[u"codec_type"_s].toString() == type)
            return s.toObject();
    }
    return {};
}

// Allows each channel to be off by up to 59, enough for lossy coding and the way through YUV, yet
// far less than the distance between the pure colours compared here.
bool near(QRgb actual, QColor expected)
{
    return std::abs(qRed(actual) - expected.red()) < 60 && std::abs(qGreen(actual) - expected.green()) < 60 &&
           std::abs(qBlue(actual) - expected.blue()) < 60;
}

// Turns an amplitude ratio into decibels: 0.5 gives about -6 and 0.25 about -12. The floor of 1e-9
// stands for -180 dB and keeps the logarithm of a silent signal finite.
double decibels(double ratio)
{
    return 20 * std::log10(std::max(ratio, 1e-9));
}

// ffprobe writes times as text in its JSON, hence the way through a string.
double startTime(const QJsonObject &stream)
{
    return stream[u"start_time"_s].toString().toDouble();
}

// What a network's intake checks first: no edit list anywhere, both streams from time zero.
void verifyNoEditLists(const QString &file)
{
    const QStringList boxes = test::boxPaths(file);
    // Finding a box this deep shows that the walk has reached the tracks' tables. Without that, a
    // list that found nothing would pass the search for edit lists too.
    QVERIFY(boxes.contains(u"moov/trak/mdia/minf/stbl/stsz"_s));
    for (const QString &box : boxes)
        QVERIFY2(!box.endsWith(u"elst"_s) && !box.endsWith(u"edts"_s), qPrintable(box));
    const QJsonObject probe = test::ffprobe(file);
    for (const QJsonValue &s : probe[u"streams"_s].toArray())
        QCOMPARE(startTime(s.toObject()), 0.0);
}

// Time of the first millisecond whose level passes a quarter of the loudest one's.
double onset(const std::vector<float> &samples)
{
    // 48 samples are one millisecond at 48 kHz, the rate all sample vectors here are taken to
    // have. Each window is reduced to its root mean square, and a rest shorter than a window is
    // dropped.
    const size_t window = 48;
    std::vector<double> levels;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i)
            sum += double(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / window));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    for (size_t i = 0; i < levels.size(); ++i) {
        // Measuring against the loudest window makes the result independent of the gain, and a
        // quarter of it lies above the faint noise a codec may put before a sound. In complete
        // silence no level is above zero, and the result is -1.
        if (levels[i] > 0.25 * loudest)
            return double(i * window) / 48000;
    }
    return -1;
}

// Where `pattern` fits `signal` best (normalised cross-correlation), searched over [from, to) seconds.
double bestLag(const std::vector<float> &signal, const std::vector<float> &pattern, double from, double to)
{
    double best = -2, bestAt = -1;
    // Tries every single sample position, so the work is positions times pattern length: a range
    // of 0.1 s with a marker of 4800 samples already takes 23 million steps. Keep the range
    // narrow. Positions where the pattern would stick out of the signal are passed over, and -1
    // comes back if none fits.
    for (qint64 lag = qint64(from * 48000); lag < qint64(to * 48000); ++lag) {
        if (lag < 0 || size_t(lag) + pattern.size() > signal.size())
            continue;
        double dot = 0, energy = 0;
        for (size_t i = 0; i < pattern.size(); ++i) {
            dot += double(pattern[i]) * signal[size_t(lag) + i];
            energy += double(signal[size_t(lag) + i]) * signal[size_t(lag) + i];
        }
        // Dividing by the signal's energy stops a loud stretch from winning over a better match.
        // The pattern's own energy is the same at every position and would not change the winner,
        // so it is left out. The floor avoids a division by zero in silence.
        const double score = dot / std::sqrt(std::max(energy, 1e-12));
        if (score > best) {
            best = score;
            bestAt = double(lag) / 48000;
        }
    }
    return bestAt;
}

// The file's first sound on its own timeline from time zero (silence before a late start), as the
// ffmpeg command line places it by its timestamps: 48 kHz mono.
std::vector<float> timelineSamples(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-v"_s, u"error"_s, u"-i"_s, file, u"-map"_s, u"0:a:0"_s, u"-af"_s,
                  u"aresample=48000:async=1:first_pts=0"_s, u"-ac"_s, u"1"_s, u"-f"_s, u"f32le"_s, u"-"_s});
    ffmpeg.waitForFinished(60000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // The bytes are raw little-endian floats, taken over as they are, so the host must be
    // little-endian too. The division drops an incomplete last sample. If ffmpeg delivers nothing
    // the vector is empty, which the caller notices by its length.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Mean brightness of each frame, decoded small by the ffmpeg command line.
std::vector<double> frameBrightness(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-vf"_s, u"scale=16:16,format=gray"_s,
                               u"-f"_s, u"rawvideo"_s, u"-"_s});
    ffmpeg.waitForFinished(60000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<double> means;
    // A frame scaled to 16 × 16 grey pixels is exactly 256 bytes. With a constant frame rate the
    // index in the result is therefore also a time: entry 45 of a 30 fps file is the picture at
    // 1.5 s.
    for (qsizetype at = 0; at + 256 <= bytes.size(); at += 256) {
        double sum = 0;
        // The cast matters where char is signed: a white pixel would otherwise count as -1 instead
        // of 255.
        for (qsizetype i = at; i < at + 256; ++i)
            sum += quint8(bytes[i]);
        means.push_back(sum / 256);
    }
    return means;
}

// Sizes and times of the video packets: {seconds, bytes}.
std::vector<std::pair<double, qint64>> videoPackets(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
                                 u"packet=pts_time,size"_s, u"-of"_s, u"csv=p=0"_s, file});
    ffprobe.waitForFinished(60000);
    std::vector<std::pair<double, qint64>> packets;
    for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        // Takes only lines made of a time and a size, which leaves out the empty piece after the
        // last line break. Packets come in file order, which with B-frames is not the order of
        // their times.
        if (fields.size() == 2)
            packets.emplace_back(fields[0].toDouble(), fields[1].toLongLong());
    }
    return packets;
}

} // namespace

class TestVideoExport : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    // Counts up for the folder names "1", "2" and so on inside `out`, which is deleted with
    // everything in it when the test object goes.
    int exports = 0;

    // Names have a resolution of one second: every export gets a folder of its own.
    QString nextFolder()
    {
        const QString folder = out.filePath(QString::number(++exports));
        QDir().mkpath(folder);
        return folder;
    }

    // The short form for tests that need neither progress nor a trimmed range; the others call
    // exportVideo themselves. By default the crop is centred and there is no sound.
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
    void everyKindOfSourceKeepsItsColour_data();
    void everyKindOfSourceKeepsItsColour();
    void phoneVideoComesOutUpright();
    void soundByMode_data();
    void soundByMode();
    void musicLevelsLoopsAndFade();
    void musicLoopsWithoutGaps_data();
    void musicLoopsWithoutGaps();
    void lateSoundKeepsItsDistance_data();
    void lateSoundKeepsItsDistance();
    void flashAndBeepStayTogether();
    void noisyFootageStaysUnderTheRateCap();
    void failures_data();
    void failures();
    void damagedSources_data();
    void damagedSources();
    void realFiles_data();
    void realFiles();
    void trimmedRangeIsFrameExact_data();
    void trimmedRangeIsFrameExact();
    void trimmedRealFile();
    void stoppedOnTheWay();
};

void TestVideoExport::formatSizesAndEncoding_data()
{
    QTest::addColumn<Ratio>("ratio");
    // The rows come from the enum itself, so a newly added ratio is tested without a change here.
    for (Ratio r : EnumCases<Ratio>::values)
        QTest::addRow("%s", qPrintable(rawValue(r))) << r;
}

void TestVideoExport::formatSizesAndEncoding()
{
    QFETCH(Ratio, ratio);
    const QString source = clip(u"plain-1s.mp4"_s, 1, u"30"_s, true);
    QVERIFY(!source.isEmpty());
    std::vector<double> progress;
    // The callback only collects the values. It is called while the export runs, so the list is
    // complete once the call returns.
    const QString file = MediaProcessor::exportVideo(
        source, ratio, {0.5, 0.5}, MusicMode::original, std::nullopt, 0.8, 0.2,
        [&](double p) { progress.push_back(p); }, nextFolder());
    QVERIFY(QFileInfo(file).fileName().startsWith(u"Lumen Publish "_s));
    QVERIFY(file.endsWith(u".mp4"_s));
    QVERIFY(!QFile::exists(file + u".part"_s));

    const QJsonObject probe = test::ffprobe(file);
    const QJsonObject video = streamOf(probe, u"video"_s);
    // The expected size is taken from the program's own table, so this checks that the encoder
    // follows it. Fixed numbers, such as 1080 × 1920 for portrait, are compared in the crop and
    // colour tests.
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
    // One second at 30 fps, neither a frame more nor less. ffprobe gives counts and rates as text
    // but width, height and channels as numbers, hence the different conversions.
    QCOMPARE(video[u"nb_frames"_s].toString(), u"30"_s);
    const QJsonObject audio = streamOf(probe, u"audio"_s);
    QCOMPARE(audio[u"codec_name"_s].toString(), u"aac"_s);
    QCOMPARE(audio[u"profile"_s].toString(), u"LC"_s);
    QCOMPARE(audio[u"sample_rate"_s].toString(), u"48000"_s);
    QCOMPARE(audio[u"channels"_s].toInt(), 2);
    QVERIFY2(std::abs(audio[u"bit_rate"_s].toString().toDouble() - 128000) < 20000,
             qPrintable(audio[u"bit_rate"_s].toString()));
    verifyNoEditLists(file);

    // The index sits before the media data, so playback can start while the file still loads.
    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // The first MiB is enough for this short clip. Both names have to lie in it: a missing "mdat"
    // would give -1 and fail the comparison below.
    const QByteArray head = bytes.read(1 << 20);
    QVERIFY(head.indexOf("moov") >= 0);
    QVERIFY(head.indexOf("moov") < head.indexOf("mdat"));
    QVERIFY(!progress.empty());
    // Progress is a share of the whole, so it must come close to 1 by the end but not pass it.
    QVERIFY(progress.back() > 0.9 && progress.back() <= 1.0);
}

// The NTSC rates go to the whole number next to them. Rates outside the range are brought to its
// ends: 120 comes down to 60 and 12 goes up to 24.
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
    // The slash of a rate such as 30000/1001 would be read as a folder in the file name, so it
    // becomes a hyphen.
    const QString source =
        clip(u"rate-"_s + QString(rate).replace(u'/', u'-') + u".mp4"_s, 0.5, rate, false, {64, 48});
    QVERIFY(!source.isEmpty());
    // The length is read back from the file, because it need not be the half second asked for.
    // Fifteen frames at 30000/1001 last 0.5005 s; times 30 that is 15.015, so the export needs 16
    // frames to fill its last slot.
    const double duration = test::ffprobe(source)[u"format"_s][u"duration"_s].toString().toDouble();
    const QJsonObject video = streamOf(test::ffprobe(exportOf(source, Ratio::square)), u"video"_s);
    QCOMPARE(video[u"r_frame_rate"_s].toString(), expected);
    // Takes the part before the slash, "30/1" giving 30. The small amount subtracted below keeps a
    // rounding error from turning an exact 30 into 31 frames.
    const int fps = expected.section(u'/', 0, 0).toInt();
    // Constant rate over [0, D): every frame slot up to the end is filled.
    QCOMPARE(video[u"nb_frames"_s].toString().toInt(), int(std::ceil(duration * fps - 1e-6)));
}

void TestVideoExport::cornersProveTheCrop_data()
{
    QTest::addColumn<QPointF>("focus");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");
    // The full height of 300 is used, so only the horizontal focus counts. At 0 the window covers
    // x from 0 to 168.75, at 1 from 231.25 to 400, and the colour border at 200 is in neither.
    QTest::newRow("left") << QPointF(0, 0) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("right") << QPointF(1, 1) << QColor(Qt::green) << QColor(Qt::yellow);
}

void TestVideoExport::cornersProveTheCrop()
{
    QFETCH(QPointF, focus);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    // "lime" is ffmpeg's name for full green (0, 255, 0), the same as Qt::green. Its "green" is
    // only half as bright and would not match.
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
    // All four samples are 20 pixels from the edges, so a window that reached over a border or
    // left a bar would show up in one of them.
    for (const QPoint p : {QPoint(20, 1900), QPoint(1060, 1900)})
        QVERIFY2(near(frame.pixel(p), bottom), qPrintable(QColor(frame.pixel(p)).name()));
}

// One colour through every kind of picture a camera or an editor writes: the scaler has to know the
// source's matrix, range, depth and chroma layout, and a window that does not fall on whole chroma
// samples must still come out.
void TestVideoExport::everyKindOfSourceKeepsItsColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("sameColour"); // false where HDR is tone-mapped
    // An untagged HD picture is BT.709 by the players' convention; the ffmpeg command line would read
    // it as BT.601, so its colour is taken from a copy that says BT.709.
    QTest::addColumn<bool>("readAs709");
    // Converts the pixel values only. The tags in the next list are what tells a reader about
    // them, and the two are separate on purpose: the untagged HD row converts without saying so.
    const QString bt709 = u"scale=out_color_matrix=bt709,"_s;
    const QStringList tagged709 = {u"-colorspace"_s, u"bt709"_s, u"-color_primaries"_s, u"bt709"_s,
                                   u"-color_trc"_s, u"bt709"_s};
    const QStringList x264 = {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s};
    const QStringList x265 = {u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-x265-params"_s,
                              u"log-level=error"_s};
    QTest::newRow("HD, BT.709 tagged") << u"hd709.mp4"_s
                                       << QStringList{u"-vf"_s, bt709 + u"format=yuv420p"_s} + tagged709 + x264
                                       << u"1280x720"_s << true << false;
    QTest::newRow("HD, untagged") << u"hd-untagged.mp4"_s << QStringList{u"-vf"_s, bt709 + u"format=yuv420p"_s} + x264
                                  << u"1280x720"_s << true << true;
    QTest::newRow("SD, BT.601 untagged") << u"sd601.mp4"_s << QStringList{u"-pix_fmt"_s, u"yuv420p"_s} + x264
                                         << u"640x480"_s << true << false;
    QTest::newRow("full range") << u"full-range.mp4"_s
                                << QStringList{u"-vf"_s, u"scale=out_color_matrix=bt709:out_range=pc,format=yuvj420p"_s,
                                               u"-color_range"_s, u"pc"_s} + tagged709 + x264
                                << u"1280x720"_s << true << false;
    QTest::newRow("10-bit HEVC") << u"hevc10.mp4"_s
                                 << QStringList{u"-vf"_s, bt709 + u"format=yuv420p10le"_s} + tagged709 + x265
                                 << u"1280x720"_s << true << false;
    QTest::newRow("4:2:2") << u"yuv422.mp4"_s << QStringList{u"-vf"_s, bt709 + u"format=yuv422p"_s} + tagged709 + x264
                           << u"1280x720"_s << true << false;
    // At 720 high a 9:16 window is 405 wide and, centred in 1080, begins at 337.5. In 4:2:0 a
    // chroma sample covers two pixels, so neither the width nor the start falls on whole samples.
    QTest::newRow("odd window (1080 × 720 as 9:16)")
        << u"odd-window.mp4"_s << QStringList{u"-vf"_s, bt709 + u"format=yuv420p"_s} + tagged709 + x264
        << u"1080x720"_s << true << false;
    // Stored pixels are wider than high: 1440 × 4/3 makes a picture 1920 × 1080 when shown.
    QTest::newRow("anamorphic") << u"anamorphic.mp4"_s
                                << QStringList{u"-vf"_s, bt709 + u"format=yuv420p,setsar=4/3"_s} + tagged709 + x264
                                << u"1440x1080"_s << true << false;
    QTest::newRow("RGB (PNG in QuickTime)") << u"rgb.mov"_s << QStringList{u"-c:v"_s, u"png"_s} << u"320x240"_s
                                            << true << false;
    QTest::newRow("HLG") << u"hlg.mp4"_s
                         << QStringList{u"-vf"_s, u"scale=out_color_matrix=bt2020nc,format=yuv420p10le"_s,
                                        u"-colorspace"_s, u"bt2020nc"_s, u"-color_primaries"_s, u"bt2020"_s,
                                        u"-color_trc"_s, u"arib-std-b67"_s} + x265
                         << u"1280x720"_s << false << false;
}

void TestVideoExport::everyKindOfSourceKeepsItsColour()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encoding);
    QFETCH(QString, size);
    QFETCH(bool, sameColour);
    QFETCH(bool, readAs709);
    // The colour is (51, 102, 204). One flat colour over the whole picture means that the crop and
    // the scaling cannot alter it, so a difference has to come from the colour conversion.
    const QString source = test::ffmpegFixture(
        u"colour-"_s + name, lavfi(u"color=c=0x3366CC:s=%1:r=30:d=0.5"_s.arg(size)) + encoding);
    QVERIFY(!source.isEmpty());
    const QImage frame = test::frameAt(exportOf(source, Ratio::portrait), 0.2);
    QCOMPARE(frame.size(), QSize(1080, 1920));
    // The bitstream filter writes the BT.709 matrix into the header of a stream copy. The coded
    // picture stays the same, and only the way the command line reads it changes.
    const QString reference =
        readAs709 ? test::ffmpegFixture(u"colour-read-as-709-"_s + name,
                                        {u"-i"_s, source, u"-c"_s, u"copy"_s, u"-bsf:v"_s,
                                         u"h264_metadata=matrix_coefficients=1"_s})
                  : source;
    // The expected colour is read from the decoded source and not taken from the graph above, so
    // what the first encoding lost is not counted against the export. In a flat picture one pixel
    // stands for all.
    const QColor shown = test::frameAt(reference, 0.2).pixelColor(10, 10);
    for (const QPoint p : {QPoint(540, 960), QPoint(20, 20), QPoint(1060, 1900)}) {
        const QColor out = frame.pixelColor(p);
        // Four steps per channel are allowed for rounding. Tone mapping may shift HDR further, so
        // there the colour only has to remain clearly blue; in the source, blue leads red by 153
        // and green by 102.
        if (sameColour) {
            QVERIFY2(std::abs(out.red() - shown.red()) <= 4 && std::abs(out.green() - shown.green()) <= 4 &&
                         std::abs(out.blue() - shown.blue()) <= 4,
                     qPrintable(out.name() + u" for "_s + shown.name()));
        } else {
            QVERIFY2(out.blue() > out.red() + 80 && out.blue() > out.green() + 40, qPrintable(out.name()));
        }
    }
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
    // Upright, the picture is 360 × 640, which is exactly 9:16. The window has no room to move, so
    // the corner focus must have no effect.
    const QString file = exportOf(phone, Ratio::portrait, {0, 0});
    const QImage frame = test::frameAt(file, 0.5);
    QCOMPARE(frame.size(), QSize(1080, 1920));
    // Shown upright the stored top (red) is on the right; 9:16 takes the whole upright picture.
    QVERIFY2(near(frame.pixel(1000, 960), Qt::red), qPrintable(QColor(frame.pixel(1000, 960)).name()));
    QVERIFY2(near(frame.pixel(80, 960), Qt::blue), qPrintable(QColor(frame.pixel(80, 960)).name()));
    // The output is upright itself: no display matrix is left for players to apply.
    const QJsonObject video = streamOf(test::ffprobe(file), u"video"_s);
    // Searching the stream's whole JSON text finds a rotation wherever ffprobe puts it, also
    // inside nested side data.
    QVERIFY(!QJsonDocument(video).toJson().contains("rotation"));
}

void TestVideoExport::soundByMode_data()
{
    QTest::addColumn<MusicMode>("mode");
    QTest::addColumn<bool>("sourceHasSound");
    QTest::addColumn<QString>("music"); // "", "tone", "short", "image"
    QTest::addColumn<bool>("sound");

    // Music that cannot be used does not stop an export: the original sound stays, and if the
    // source is silent too the file gets no audio stream. The 0.4 s tone counts as too short here,
    // whereas the 0.7 s tone of the trim test is looped.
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
    // Stays without a value for the rows with an empty name, which is how an export without a
    // chosen music file is asked for.
    std::optional<QString> musicFile;
    if (music == u"tone")
        musicFile = test::ffmpegFixture(u"tone-2s.wav"_s, lavfi(u"sine=frequency=1000:duration=2"_s));
    else if (music == u"short")
        musicFile = test::ffmpegFixture(u"tone-0.4s.wav"_s, lavfi(u"sine=frequency=1000:duration=0.4"_s));
    else if (music == u"image")
        musicFile = test::ffmpegFixture(u"music-picture.png"_s, lavfi(u"color=c=gray:s=16x16:d=0.1"_s) +
                                                                    QStringList{u"-frames:v"_s, u"1"_s});
    const QJsonObject probe = test::ffprobe(exportOf(source, Ratio::square, {0.5, 0.5}, mode, musicFile));
    // Silence has to mean that the stream is missing. An audio stream full of zeros would fail the
    // rows that expect no sound.
    QCOMPARE(!streamOf(probe, u"audio"_s).isEmpty(), sound);
}

void TestVideoExport::musicLevelsLoopsAndFade()
{
    // Ten seconds of a 440 Hz original; four seconds of music: 1 kHz for 3.5 s, then half a second of quiet.
    const QString source = clip(u"tone-10s.mp4"_s, 10, u"24"_s, true, {64, 48});
    // The tone ends at 3.5 s and apad fills up to 4 s, so the quiet part belongs to the music and
    // must be repeated with it.
    const QString music = test::ffmpegFixture(
        u"music-4s.wav"_s, lavfi(u"sine=frequency=1000:sample_rate=48000:duration=3.5"_s) +
                               QStringList{u"-af"_s, u"apad=whole_dur=4"_s, u"-c:a"_s, u"pcm_s16le"_s});
    QVERIFY(!source.isEmpty() && !music.isEmpty());
    // Both levels are measured in the inputs first. Dividing the level in the mix by them leaves
    // just the gain, whatever amplitude the fixtures have. The two frequencies differ, so each can
    // be found in the mix by itself.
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
    // 0.25 is about -12 dB and 0.5 about -6 dB. Had the mixer scaled the sum down to make room,
    // both would be lower by the same amount and fail.
    QVERIFY2(std::abs(decibels(orig) - decibels(0.25)) < 1, qPrintable(QString::number(decibels(orig))));
    QVERIFY2(std::abs(decibels(tone) - decibels(0.5)) < 1, qPrintable(QString::number(decibels(tone))));

    // Loop points: the music's quiet half-second recurs at 3.5–4 s and 7.5–8 s, the tone restarts at 4 s
    // and 8 s.
    const auto musicAt = [&](double from, double to) {
        return test::toneAmplitude(mixed, 1000, from, to) / musicLevel;
    };
    // The measured stretches begin and end at least 0.05 s away from a change, so that the edge of
    // a tone does not fall into them.
    QVERIFY(musicAt(3.6, 3.95) < 0.05);
    QVERIFY(std::abs(decibels(musicAt(4.05, 4.45)) - decibels(0.5)) < 1);
    QVERIFY(musicAt(7.6, 7.95) < 0.05);
    QVERIFY(std::abs(decibels(musicAt(8.05, 8.45)) - decibels(0.5)) < 1);
    // The fade: full until 8.5 s, half-way down at 9.25 s, silent at the end.
    QVERIFY2(std::abs(musicAt(9.2, 9.3) - 0.25) < 0.05, qPrintable(QString::number(musicAt(9.2, 9.3))));
    // The last 50 ms may carry at most a twentieth of the music's own level, a tenth of what it
    // had before the fade.
    QVERIFY(musicAt(9.95, 10.0) < 0.05);
    // The original goes on to the end at its own gain.
    QVERIFY(std::abs(decibels(test::toneAmplitude(mixed, 440, 9.5, 9.9) / originalLevel) - decibels(0.25)) <
            1);
}

void TestVideoExport::musicLoopsWithoutGaps_data()
{
    // Encoders put silence before and after the sound; the loop must follow the sound, not the file.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("codec");
    QTest::newRow("mp3") << u"mp3"_s << QStringList{u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"192k"_s};
    QTest::newRow("aac in m4a") << u"m4a"_s << QStringList{u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"192k"_s};
    QTest::newRow("wav") << u"wav"_s << QStringList{u"-c:a"_s, u"pcm_s16le"_s};
}

void TestVideoExport::musicLoopsWithoutGaps()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, codec);
    // Three seconds of music: a 0.1 s sweep as a marker, then a steady tone up to the loop point.
    const QString graph =
        u"aevalsrc=exprs='0.5*if(lt(t,0.1),sin(2*PI*(500*t+17500*t*t)),sin(2*PI*1000*t))':s=44100:d=3"_s;
    // The sweep's frequency rises from 500 Hz to 4000 Hz within the 0.1 s. A marker of this kind
    // fits in one place only, while the steady 1 kHz tone looks the same again after every
    // millisecond.
    const QString music = test::ffmpegFixture(u"marked-3s."_s + extension, lavfi(graph) + codec);
    const QString source = clip(u"silent-10s.mp4"_s, 10, u"24"_s, false, {64, 48});
    QVERIFY(!music.isEmpty() && !source.isEmpty());
    const std::vector<float> tune = test::monoSamples(music);
    // 4800 samples are the 0.1 s of the sweep. Taken from the decoded music, the marker carries
    // the same codec traces as the sound it is searched for in.
    const std::vector<float> marker(tune.begin(), tune.begin() + 4800);

    const QString file = exportOf(source, Ratio::square, {0.5, 0.5}, MusicMode::own, music, 1.0, 0.2);
    const std::vector<float> mixed = test::monoSamples(file);
    QVERIFY(mixed.size() > 9.9 * 48000);

    // Each loop starts a whole number of true lengths after the first, within a millisecond.
    const double first = bestLag(mixed, marker, 0, 0.05);
    // The music has to begin with the picture; up to 25 ms are allowed. The loops are then
    // measured from this point, so a constant delay does not count as a gap.
    QVERIFY2(first >= 0 && first < 0.025, qPrintable(QString::number(first)));
    // Looks for the starts near 3 s and 6 s. The next one, at 9 s, would already lie in the fade
    // and is left out.
    for (int loop = 1; loop <= 2; ++loop) {
        const double at = bestLag(mixed, marker, first + 3.0 * loop - 0.05, first + 3.0 * loop + 0.05);
        QVERIFY2(std::abs(at - first - 3.0 * loop) <= 0.001,
                 qPrintable(u"loop %1 at %2 s"_s.arg(loop).arg(at - first, 0, 'f', 4)));
    }
    // No quiet stretch anywhere before the fade: every 2 ms carries the music.
    const size_t window = 96;
    // 96 samples are 2 ms, two whole periods of the 1 kHz tone, so a window's level does not
    // depend on where it starts. The tone has an amplitude of 0.5 and thus a level of about 0.35;
    // a gap of one window would fall below 0.15. The end at 8.4 s stays clear of the fade from 8.5
    // s.
    for (size_t at = size_t(0.1 * 48000); at + window < size_t(8.4 * 48000); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i)
            sum += double(mixed[i]) * mixed[i];
        const double level = std::sqrt(sum / window);
        QVERIFY2(level > 0.15, qPrintable(u"quiet at %1 s: %2"_s.arg(double(at) / 48000).arg(level)));
    }
}

void TestVideoExport::lateSoundKeepsItsDistance_data()
{
    QTest::addColumn<QString>("source"); // "generated" or a real file
    QTest::addColumn<double>("delay");
    QTest::newRow("tone 0.5 s after the picture") << u"generated"_s << 0.5;
    QTest::newRow("real file, sound 0.044 s late")
        << u"video/h264_2997_1080x720_audio_starts_0.044s.mp4"_s << 0.043991;
}

void TestVideoExport::lateSoundKeepsItsDistance()
{
    QFETCH(QString, source);
    QFETCH(double, delay);
    QString late;
    if (source == u"generated") {
        const QString picture = clip(u"late-picture.mp4"_s, 1.5, u"30"_s, false, {64, 48});
        // -itsoffset acts on the input named after it, so only the tone is moved and the picture
        // still begins at zero.
        late = test::ffmpegFixture(u"late-sound-0.5s.mp4"_s,
                                   {u"-i"_s, picture, u"-itsoffset"_s, u"0.5"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                    u"sine=frequency=440:sample_rate=48000:duration=1"_s, u"-map"_s, u"0:v"_s,
                                    u"-map"_s, u"1:a"_s, u"-c:v"_s, u"copy"_s, u"-c:a"_s, u"aac"_s});
        QVERIFY(!late.isEmpty());
        // Checks the fixture itself: if the sound were not late in the source, the export would
        // have nothing to keep.
        QVERIFY(std::abs(startTime(streamOf(test::ffprobe(late), u"audio"_s)) - delay) < 0.03);
    } else {
        late = test::realFile(source);
        if (late.isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
    }
    // Only the original sound is used, so everything heard in the export comes from the late
    // stream.
    const QString file = exportOf(late, Ratio::square, {0.5, 0.5}, MusicMode::original);
    verifyNoEditLists(file);
    const std::vector<float> sound = test::monoSamples(file);
    // Both streams start at zero; the sound's distance to the picture is now leading silence.
    const double audioFrame = 1024.0 / 48000;
    // One AAC frame, 1024 samples or about 21 ms, is the margin for all the comparisons below.
    if (source == u"generated") {
        const double heard = onset(sound);
        QVERIFY2(std::abs(heard - delay) <= audioFrame, qPrintable(QString::number(heard)));
    } else {
        // The stream starts `delay` late with the encoder's priming, which the file's edit list plays
        // and the decoder drops, so the sound itself begins a little later still: wherever it lies on
        // the source's timeline, it lies there in the export too.
        const std::vector<float> original = timelineSamples(late);
        QVERIFY(original.size() > 24000);
        // The filled-in silence consists of exact zeros, so the first other value is where the
        // decoded sound begins.
        const auto heard = std::find_if(original.begin(), original.end(), [](float v) { return v != 0; });
        QVERIFY(double(heard - original.begin()) / 48000 >= delay - audioFrame);
        // The samples from 0.1 s to 0.4 s of the source's timeline. If the distance is kept, this
        // piece is found at 0.1 s in the export as well. The length check above makes sure that
        // the vector reaches this far.
        const std::vector<float> piece(original.begin() + 4800, original.begin() + 19200);
        const double at = bestLag(sound, piece, 0, 0.3);
        QVERIFY2(std::abs(at - 0.1) <= audioFrame, qPrintable(QString::number(at)));
    }
}

void TestVideoExport::flashAndBeepStayTogether()
{
    // 29.97 fps with B-frames (retimed to 30): one white frame at 1.5 s and a beep at the same moment.
    const QString source = test::ffmpegFixture(
        u"flash-and-beep.mp4"_s,
        lavfi(
            u"color=c=black:s=160x120:r=30000/1001:d=3,drawbox=c=white:t=fill:enable='between(n,45,45)'"_s) +
            lavfi(u"aevalsrc=exprs='if(between(t,45*1001/30000,45*1001/30000+0.1),0.5*sin(2*PI*1000*t),0)'"
                  u":s=48000:d=3"_s) +
            QStringList{u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"medium"_s, u"-bf"_s, u"3"_s, u"-pix_fmt"_s,
                        u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
    QVERIFY(!source.isEmpty());
    const QString file = exportOf(source, Ratio::wide, {0.5, 0.5}, MusicMode::original);
    verifyNoEditLists(file);
    const std::vector<double> brightness = frameBrightness(file);
    // Three seconds at 30 fps are 90 frames; one may be missing at the end.
    QVERIFY(brightness.size() >= 89);
    // The position of the brightest frame. The check after it makes sure that this really is the
    // white one and not just the lightest of many black ones.
    const auto flash = std::max_element(brightness.begin(), brightness.end()) - brightness.begin();
    QVERIFY(brightness[size_t(flash)] > 200);
    // Frame 45 of the source is shown at 45 × 1001 / 30000 = 1.5015 s, where the beep starts too.
    // In frame 45 of the export it is seen at 1.5 s, well within the one frame of 33 ms that is
    // allowed.
    const double seen = double(flash) / 30;
    const double heard = onset(test::monoSamples(file));
    QVERIFY2(std::abs(seen - heard) <= 1.0 / 30,
             qPrintable(u"flash at %1 s, beep at %2 s"_s.arg(seen).arg(heard)));
}

void TestVideoExport::noisyFootageStaysUnderTheRateCap()
{
    // Full-frame noise, the hardest footage there is: at CRF 18 alone it would run far past the cap.
    const QString source = test::ffmpegFixture(
        u"noise-1080x1920.mp4"_s, lavfi(u"color=c=gray:s=1080x1920:r=24:d=2.5,noise=alls=60:allf=t"_s) +
                                      QStringList{u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
                                                  u"-crf"_s, u"8"_s, u"-pix_fmt"_s, u"yuv420p"_s});
    QVERIFY(!source.isEmpty());
    const QString file = exportOf(source, Ratio::portrait);
    const std::vector<std::pair<double, qint64>> packets = videoPackets(file);
    // 2.5 s at 24 fps give 60 frames, each in a packet of its own.
    QVERIFY(packets.size() >= 60);
    double highest = 0;
    // Starts a one-second window at every packet and adds up what falls into it. The inner loop
    // goes through all the packets, because their order in the file need not follow their times.
    for (const auto &[from, bytes] : packets) {
        qint64 sum = 0;
        for (const auto &[t, b] : packets) {
            if (t >= from && t < from + 1.0)
                sum += b;
        }
        // Only windows that lie wholly within the 2.5 s count, with bytes turned into bits. A
        // shorter one at the end would not be a rate per second.
        if (from + 1.0 <= 2.5 + 1e-6)
            highest = std::max(highest, double(sum) * 8);
    }
    QVERIFY2(highest <= 25e6, qPrintable(u"%1 Mbit/s"_s.arg(highest / 1e6)));
    // The cap is what held it: the noise does fill the allowance.
    QVERIFY2(highest > 10e6, qPrintable(u"%1 Mbit/s"_s.arg(highest / 1e6)));
}

void TestVideoExport::failures_data()
{
    QTest::addColumn<QString>("source");
    // A bar separates two permitted outcomes: the part before it is compared with a PublishError,
    // and an ending in "engine:" permits a MediaError. A row holding "engine:" alone therefore
    // accepts only the MediaError.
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
        // Everything from eight bytes after the start of the name to the end of the file is
        // overwritten, including any boxes that follow. The pattern is computed and not random, so
        // each run meets the same damage.
        const qsizetype mdat = bytes.indexOf("mdat");
        QVERIFY(mdat > 0);
        for (qsizetype i = mdat + 8; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        file = test::fileFixture(u"garbled.mp4"_s, bytes);
    }
    QVERIFY(!file.isEmpty());
    // Kept in a variable so that the folder can be searched after the exception, when no file name
    // has been returned.
    const QString folder = nextFolder();
    try {
        (void)MediaProcessor::exportVideo(file, Ratio::square, {0.5, 0.5}, MusicMode::original, std::nullopt,
                                          0.8, 0.2, {}, folder);
        QFAIL("the export did not fail");
    } catch (const PublishError &e) {
        // Without a bar section() returns the whole text, so rows with a single outcome are
        // compared in full.
        QVERIFY2(e.text().startsWith(expected.section(u'|', 0, 0)), qPrintable(e.text()));
    } catch (const MediaError &e) {
        QVERIFY2(expected.endsWith(u"engine:"_s), qPrintable(e.description()));
        QVERIFY(!e.description().isEmpty());
    }
    // Nothing half-written is left behind, under the final name or any other.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestVideoExport::damagedSources_data()
{
    // A source whose reading breaks off may be exported only when its picture nearly reached the end;
    // a damaged packet that reading goes on after is skipped, as a player would.
    QTest::addColumn<QString>("source"); // a real file, or how the generated two-second clip is damaged
    // Decides which way out is right: a returned file if true, a PublishError if false. A
    // MediaError is not caught and fails the test in either case.
    QTest::addColumn<bool>("exports");
    QTest::newRow("real file cut after 7 of 30 frames") << u"broken/truncated_mdat_cut.mp4"_s << false;
    QTest::newRow("cut after a third") << u"cut:0.33"_s << false;
    QTest::newRow("cut in the last frames") << u"cut:0.97"_s << true;
    QTest::newRow("one garbled packet in the middle") << u"garble:0.5"_s << true;
}

void TestVideoExport::damagedSources()
{
    QFETCH(QString, source);
    QFETCH(bool, exports);
    QString file;
    if (source.startsWith(u"broken/"_s)) {
        file = test::realFile(source);
        if (file.isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
    } else {
        // Index at the front, as phones and the cut real file have it, so a cut leaves it whole.
        const QString whole = test::ffmpegFixture(
            u"damage-2s.mp4"_s, lavfi(u"testsrc2=size=320x240:rate=30:d=2"_s) + fastVideo +
                                    QStringList{u"-g"_s, u"10"_s, u"-movflags"_s, u"+faststart"_s});
        QFile good(whole);
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        // Points just behind the box name. If the name were not found, -1 + 4 would give 3, which
        // the check for more than 4 refuses.
        const qsizetype mdat = bytes.indexOf("mdat") + 4;
        QVERIFY(mdat > 4);
        const double where = source.section(u':', 1).toDouble();
        // The share refers to the media data and not to the file, so "cut:0.33" leaves the index
        // and the first third of the picture data.
        const qsizetype at = mdat + qsizetype((bytes.size() - mdat) * where);
        if (source.startsWith(u"cut"_s)) {
            bytes.truncate(at);
        } else {
            // 64 bytes from the middle on are replaced. The length stays the same, so the places
            // named in the index remain right for all the packets after them.
            for (qsizetype i = at; i < at + 64; ++i)
                bytes[i] = char(0xff);
        }
        file = test::fileFixture(u"damaged-"_s + QString(source).replace(u':', u'-') + u".mp4"_s, bytes);
    }
    QVERIFY(!file.isEmpty());
    const QString folder = nextFolder();
    try {
        const QString exported = MediaProcessor::exportVideo(
            file, Ratio::square, {0.5, 0.5}, MusicMode::original, std::nullopt, 0.8, 0.2, {}, folder);
        QVERIFY2(exports, "a damaged source was exported as if it were whole");
        QVERIFY(QFile::exists(exported));
    } catch (const PublishError &e) {
        QVERIFY2(!exports, qPrintable(e.text()));
        // The full text is compared, so the export has to fail for the damage and not for some
        // other reason. The folder must be empty afterwards.
        QCOMPARE(e.text(),
                 u"Video-Export fehlgeschlagen: Die Videodatei ist beschädigt oder unvollständig."_s);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }
}

void TestVideoExport::realFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Ratio>("ratio");
    QTest::addColumn<QString>("rate");
    // The length times the new rate, rounded up: the 4.0017 s iPhone clip needs 120.05 slots at 30
    // fps and so 121 frames, and the 0.3127 s clip needs 18.8 at 60 fps and so 19.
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
    const QString exported = exportOf(source, ratio, {0.5, 0.5}, MusicMode::original);
    verifyNoEditLists(exported);
    const QJsonObject probe = test::ffprobe(exported);
    const QJsonObject video = streamOf(probe, u"video"_s);
    QCOMPARE(video[u"codec_name"_s].toString(), u"h264"_s);
    QCOMPARE(video[u"pix_fmt"_s].toString(), u"yuv420p"_s);
    QCOMPARE(QSize(video[u"width"_s].toInt(), video[u"height"_s].toInt()), outputSize(ratio));
    QCOMPARE(video[u"r_frame_rate"_s].toString(), rate);
    // One frame either way is allowed, since the length read from a real container may be rounded
    // differently.
    QVERIFY2(std::abs(video[u"nb_frames"_s].toString().toInt() - frames) <= 1,
             qPrintable(video[u"nb_frames"_s].toString()));
    QCOMPARE(!streamOf(probe, u"audio"_s).isEmpty(), sound);
}

// A brightness ramp, one step per frame at 30 fps, with a single keyframe at the start and a beep at
// 2.0 s: a range from 1.51 s has to be decoded from that keyframe and cut at the right picture.
void TestVideoExport::trimmedRangeIsFrameExact_data()
{
    QTest::addColumn<MusicMode>("music");
    QTest::newRow("original sound") << MusicMode::original;
    QTest::newRow("own music over the range") << MusicMode::own;
}

void TestVideoExport::trimmedRangeIsFrameExact()
{
    QFETCH(MusicMode, music);
    // Each frame is four luma steps brighter than the one before, starting over after 50: frame 45
    // has 16 + 45 × 4 = 196 and frame 60 has 16 + 10 × 4 = 56. The keyframe distance of 250 is
    // longer than the 120 frames, so only the first one is a keyframe.
    const QString source = test::ffmpegFixture(
        u"ramp-30fps-and-beep.mp4"_s,
        lavfi(u"color=c=black:s=160x120:r=30:d=4,geq=lum='16+mod(N,50)*4':cb=128:cr=128"_s) +
            lavfi(u"aevalsrc=exprs='if(between(t,2,2.1),0.5*sin(2*PI*1000*t),0)':s=48000:d=4"_s) +
            QStringList{u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-g"_s, u"250"_s,
                        u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
    QVERIFY(!source.isEmpty());
    std::optional<QString> musicFile;
    if (music == MusicMode::own) {
        // Shorter than the range, so the music has to start again at 0.7 s and 1.4 s.
        musicFile = test::ffmpegFixture(u"tone-0.7s.wav"_s, lavfi(u"sine=frequency=660:duration=0.7"_s));
        QVERIFY(!musicFile->isEmpty());
    }
    // The volumes are 1.0 for the music and 0.0 for the original, so with own music the beep is
    // silent and the measured level is that of the tone alone.
    const QString file = MediaProcessor::exportVideo(source, Ratio::wide, {0.5, 0.5}, music, musicFile, 1.0, 0.0,
                                                     {}, nextFolder(), TrimRange{1.51, 3.01});
    verifyNoEditLists(file);
    const std::vector<double> picture = frameBrightness(file);
    // Against the whole clip exported the same way, so colour conversion plays no part.
    const std::vector<double> original = frameBrightness(exportOf(source, Ratio::wide));
    // Four seconds at 30 fps with no frame lost, so an index in this list is also the frame number
    // in the source.
    QCOMPARE(original.size(), size_t(120));
    // 1.5 s at 30 fps; the first picture is the one on screen at 1.51 s (source frame 45, from 1.5 s),
    // not the keyframe and not the next one; the one at 0.5 s of the export that of 2.01 s (frame 60).
    QCOMPARE(picture.size(), size_t(45));
    // Neighbouring frames differ by at least four steps, so a margin below 2 tells even the next
    // picture apart.
    QVERIFY2(std::abs(picture.front() - original[45]) < 2.0,
             qPrintable(u"%1 vs %2"_s.arg(picture.front()).arg(original[45])));
    QVERIFY2(std::abs(picture[15] - original[60]) < 2.0, qPrintable(u"%1 vs %2"_s.arg(picture[15]).arg(original[60])));
    const QJsonObject probe = test::ffprobe(file);
    const double soundLength = streamOf(probe, u"audio"_s)[u"duration"_s].toString().toDouble();
    QVERIFY2(std::abs(soundLength - 1.5) < 0.03, qPrintable(QString::number(soundLength)));
    const std::vector<float> sound = test::monoSamples(file);
    if (music == MusicMode::original) {
        // The beep of 2.0 s sounds at 0.49 s, with its picture.
        const double heard = onset(sound);
        // 2.0 s less the start at 1.51 s, with one frame as the margin. The sound is cut at 1.51 s
        // itself, while the first picture was already on screen since 1.5 s.
        QVERIFY2(std::abs(heard - 0.49) <= 1.0 / 30, qPrintable(QString::number(heard)));
    } else {
        // The music loops over the range and fades out at its new end (the last quarter, 0.375 s).
        const auto level = [&](double from, double to) {
            // The root mean square of a stretch given in seconds, with its end held to the samples
            // there are. The lower bound of one in the division covers an empty stretch.
            double sum = 0;
            const size_t a = size_t(from * 48000), b = std::min(sound.size(), size_t(to * 48000));
            for (size_t i = a; i < b; ++i)
                sum += double(sound[i]) * sound[i];
            return std::sqrt(sum / double(std::max<size_t>(1, b - a)));
        };
        // A sine of amplitude 0.125 has a level of about 0.088. The stretch up to 1.0 s ends
        // before the fade, which begins at 1.125 s.
        QVERIFY(level(0.8, 1.0) > 0.05); // the tone at full volume: 1/8 amplitude
        // At 1.46 s only 0.04 s of the 0.375 s fade are left, about a tenth of the full level; a
        // quarter is the limit.
        QVERIFY2(level(1.46, 1.5) < 0.25 * level(0.8, 1.0), qPrintable(QString::number(level(1.46, 1.5))));
    }
}

// A real phone clip (QuickTime, 29.97 fps, sound) trimmed to two seconds in its middle.
void TestVideoExport::trimmedRealFile()
{
    const QString source = test::realFile(u"video/phone_iphone6_h264_rot90_gps.mov"_s);
    if (source.isEmpty())
        QSKIP("the real media files (../shared/testdata) are not on this machine");
    const QString file = MediaProcessor::exportVideo(source, Ratio::portrait, {0.5, 0.5}, MusicMode::original, {},
                                                     0.8, 0.2, {}, nextFolder(), TrimRange{1.0, 3.0});
    verifyNoEditLists(file);
    const QJsonObject probe = test::ffprobe(file);
    const QJsonObject video = streamOf(probe, u"video"_s);
    // Two seconds at 30 fps. The range lies inside the clip, so the count has to be exact, without
    // the margin allowed for whole files.
    QCOMPARE(video[u"nb_frames"_s].toString().toInt(), 60);
    const double soundLength = streamOf(probe, u"audio"_s)[u"duration"_s].toString().toDouble();
    QVERIFY2(std::abs(soundLength - 2.0) < 0.03, qPrintable(QString::number(soundLength)));
}

// A progress callback that throws stops the export at once, and the half-written file goes with it.
void TestVideoExport::stoppedOnTheWay()
{
    // Ten seconds of picture leave most of the work undone when the callback stops it at a tenth.
    const QString source = test::ffmpegFixture(
        u"stop-source.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=1280x720:rate=30:duration=10"_s,
                               u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s});
    QVERIFY(!source.isEmpty());
    const QString folder = nextFolder();
    bool stopped = false;
    try {
        (void)MediaProcessor::exportVideo(source, Ratio::square, {0.5, 0.5}, MusicMode::none, {}, 0.8, 0.2,
                                          [&](double done) {
                                              // The exception is thrown inside the export and has
                                              // to pass through it unchanged, since the handler
                                              // below accepts only this type.
                                              if (done > 0.1)
                                                  throw MediaProcessor::ExportCancelled();
                                          },
                                          folder);
    } catch (const MediaProcessor::ExportCancelled &) {
        stopped = true;
    }
    QVERIFY(stopped);
    // Hidden files are listed as well, so a temporary file with a leading dot would also be found.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

LUMEN_TEST_MAIN(TestVideoExport)
#include "tst_videoexport.moc"
