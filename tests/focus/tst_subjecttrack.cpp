// Following a subject through real video: a real face pasted into real backgrounds walks across the
// picture, pauses, and after a cut to another scene stands on the other side. Its place in every frame
// is known by construction, so the followed window can be checked frame by frame, and so can the
// export that applies it. A face that jumps to and fro on one background (jump cuts) is followed by
// jumps of the window. The real phone videos give smooth paths inside the picture.
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "focus/CameraPath.h"
#include "focus/SubjectTrack.h"
#include "media/CropRule.h"
#include "media/MediaProcessor.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QSize videoSize(1280, 720);
constexpr int faceSide = 200;
constexpr double cutAt = 7.0;
constexpr double length = 10.0;

// Where the pasted photo's left edge is at `t`: still, a walk to the right, a pause, then (after the
// cut) on the left.
double photoLeft(double t)
{
    if (t < 1)
        return 80;
    if (t < 5)
        return 80 + (t - 1) * 230;
    if (t < cutAt)
        return 1000;
    return 100;
}

// The face inside the pasted photo: its middle part, where eyes, nose and mouth are.
QRectF faceAt(double t)
{
    return {photoLeft(t) + faceSide * 0.3, 120 + faceSide * 0.15, faceSide * 0.4, faceSide * 0.45};
}

// The walk as a video with a keyframe every `gop` frames at 30 frames per second.
QString walkingFace(int gop)
{
    const QString face = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
    const QString first = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
    const QString second = test::realFile(u"images/jpeg_progressive_pixel7pro_1020x768.jpg"_s);
    const QString x = u"if(lt(t,1),80,if(lt(t,5),80+(t-1)*230,if(lt(t,%1),1000,100)))"_s.arg(cutAt);
    return test::ffmpegFixture(
        u"walking-face-gop%1.mp4"_s.arg(gop),
        {u"-loop"_s, u"1"_s, u"-i"_s, first, u"-loop"_s, u"1"_s, u"-i"_s, second, u"-loop"_s, u"1"_s, u"-i"_s, face,
         u"-filter_complex"_s,
         u"[0]scale=1280:720,setsar=1[a];[1]scale=1280:720,setsar=1[b];[2]scale=%1:%1[f];"
         u"[a][b]overlay=enable='gte(t,%2)'[bg];[bg][f]overlay=x='%3':y=120,format=yuv420p"_s.arg(faceSide)
             .arg(cutAt)
             .arg(x),
         u"-t"_s, QString::number(length), u"-r"_s, u"30"_s, u"-g"_s, QString::number(gop), u"-c:v"_s,
         u"libx264"_s, u"-preset"_s, u"ultrafast"_s});
}

// Jump cuts as a talking-head video has them, small: one background all along, the face on the left,
// from 3 s on the right, from 6 s on the left again. Each jump lands on a keyframe, where a sample is.
const QSize jumpSize(640, 360);
constexpr int jumpFace = 100;
const QList<double> jumpCuts{3.0, 6.0};
constexpr double jumpLength = 9.0;

double jumpingPhotoLeft(double t)
{
    return t >= jumpCuts[0] && t < jumpCuts[1] ? 480 : 40;
}

QRectF jumpingFaceAt(double t)
{
    return {jumpingPhotoLeft(t) + jumpFace * 0.3, 60 + jumpFace * 0.15, jumpFace * 0.4, jumpFace * 0.45};
}

QString jumpingFace()
{
    const QString face = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
    const QString background = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
    const QString x = u"if(gte(t,%1)*lt(t,%2),480,40)"_s.arg(jumpCuts[0]).arg(jumpCuts[1]);
    // Each picture decoded and scaled once and repeated by the filter, not read again for every frame.
    return test::ffmpegFixture(
        u"jumping-face.mp4"_s,
        {u"-i"_s, background, u"-i"_s, face, u"-filter_complex"_s,
         u"[0]scale=%1:%2,setsar=1,loop=loop=-1:size=1,fps=30[bg];[1]scale=%3:%3,loop=loop=-1:size=1[f];"
         u"[bg][f]overlay=x='%4':y=60,format=yuv420p"_s
             .arg(jumpSize.width())
             .arg(jumpSize.height())
             .arg(jumpFace)
             .arg(x),
         u"-t"_s, QString::number(jumpLength), u"-r"_s, u"30"_s, u"-g"_s, u"15"_s, u"-c:v"_s, u"libx264"_s,
         u"-preset"_s, u"ultrafast"_s});
}

QRectF windowAt(const FocusPath &path, double t)
{
    return cropRect(QSizeF(videoSize), aspect(Ratio::portrait), path.at(t));
}

// Mean difference of two pictures' brightness at 27 × 48 (of 255).
double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8).scaled(27, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8).scaled(27, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int row = 0; row < 48; ++row)
        for (int col = 0; col < 27; ++col)
            sum += std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col]));
    return sum / (27 * 48);
}

} // namespace

class TestSubjectTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (test::realFile(u"images/face_astronaut_nasa_512x512.png"_s).isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
        QVERIFY2(SubjectFinder().hasFaceModel(), "the face model of opencv-data is not installed");
    }

    // Keyframes every half second (only they are decoded) and every ten seconds (the pictures between
    // are decoded too): the same samples either way.
    void followsTheWalkingFace_data()
    {
        QTest::addColumn<int>("gop");
        QTest::newRow("keyframe every 0.5 s") << 15;
        QTest::newRow("keyframe every 10 s") << 300;
    }

    void followsTheWalkingFace()
    {
        QFETCH(int, gop);
        const QString file = walkingFace(gop);
        QVERIFY(!file.isEmpty());
        const std::optional<SubjectTrack> track = SubjectTrack::analyse(file, 0, 0);
        QVERIFY(track);
        QCOMPARE(track->picture.width() / track->picture.height(), 16.0 / 9);
        // A sample at least every half second, all the way.
        QVERIFY2(track->samples.size() >= 19, qPrintable(QString::number(track->samples.size())));
        for (qsizetype i = 1; i < track->samples.size(); ++i)
            QVERIFY(track->samples[i].time - track->samples[i - 1].time <= SubjectTrack::step + 0.05);
        // The cut and nothing else counts as a new scene.
        QList<double> cuts;
        for (const SubjectTrack::Sample &sample : track->samples) {
            if (sample.cut)
                cuts.append(sample.time);
        }
        QCOMPARE(cuts.size(), 1);
        QVERIFY2(cuts.first() >= cutAt - 0.01 && cuts.first() <= cutAt + SubjectTrack::step, qPrintable(QString::number(cuts.first())));

        const FocusPath path = CameraPath::follow(*track, Ratio::portrait, {0.5, 0.5});
        int inside = 0;
        int frames = 0;
        for (int n = 0; n < int(length * 30); ++n, ++frames) {
            const double t = n / 30.0;
            inside += windowAt(path, t).contains(faceAt(t)) ? 1 : 0;
        }
        QVERIFY2(inside >= 0.95 * frames, qPrintable(u"%1 of %2 frames"_s.arg(inside).arg(frames)));
        // Still once it caught up in the pause, and after the cut.
        QCOMPARE(path.at(6.99), path.at(6.4));
        QCOMPARE(path.at(length), path.at(cuts.first() + 0.6));
        // One jump, at the cut; elsewhere no faster than the camera's limit.
        const double share = windowAt(path, 0).width() / videoSize.width();
        for (int n = 0; n + 1 < int(length * 30); ++n) {
            const double t = n / 30.0;
            const double moved = std::abs(path.at(t + 1 / 30.0).x() - path.at(t).x()) * (1 - share);
            if (t + 1 / 30.0 < cuts.first() - 1e-6 || t >= cuts.first())
                QVERIFY2(moved <= CameraPath::Motion::speed * share / 30 * 1.01, qPrintable(QString::number(t)));
        }
    }

    // The export applies the path picture by picture: each exported picture is the source's picture in
    // the window of its moment, and differs from a window left in the middle.
    void exportFollowsThePath()
    {
        const QString file = walkingFace(15);
        QVERIFY(!file.isEmpty());
        const std::optional<SubjectTrack> track = SubjectTrack::analyse(file, 0, 0);
        QVERIFY(track);
        const FocusPath path = CameraPath::follow(*track, Ratio::portrait, {0.5, 0.5});
        QTemporaryDir folder;
        const QString exported = MediaProcessor::exportVideo(file, Ratio::portrait, {0.5, 0.5}, MusicMode::none,
                                                             std::nullopt, 0, 0, {}, folder.path(), std::nullopt, path);
        for (const double t : {0.5, 3.0, 6.5, 9.0}) {
            const QImage source = test::frameAt(file, t);
            const QImage out = test::frameAt(exported, t);
            QCOMPARE(out.size(), QSize(1080, 1920));
            const double followed = difference(out, source.copy(windowAt(path, t).toRect()));
            const double centred =
                difference(out, source.copy(cropRect(QSizeF(videoSize), aspect(Ratio::portrait), {0.5, 0.5}).toRect()));
            QVERIFY2(followed < 6 && centred > 3 * followed,
                     qPrintable(u"at %1 s: %2 against %3"_s.arg(t).arg(followed).arg(centred)));
        }
    }

    // Nothing in the jump cuts is a new scene, and yet the window jumps with the face at each, so the
    // face is in view in nearly every picture rather than left outside while the window pans.
    void followsJumpCutsOnOneBackground()
    {
        const QString file = jumpingFace();
        QVERIFY(!file.isEmpty());
        const std::optional<SubjectTrack> track = SubjectTrack::analyse(file, 0, 0);
        QVERIFY(track);
        for (const SubjectTrack::Sample &sample : track->samples)
            QVERIFY2(!sample.cut, qPrintable(QString::number(sample.time)));
        const FocusPath path = CameraPath::follow(*track, Ratio::portrait, {0.5, 0.5});
        int inside = 0;
        int frames = 0;
        for (int n = 0; n < int(jumpLength * 30); ++n, ++frames) {
            const double t = n / 30.0;
            inside += cropRect(QSizeF(jumpSize), aspect(Ratio::portrait), path.at(t)).contains(jumpingFaceAt(t)) ? 1 : 0;
        }
        QVERIFY2(inside >= 0.97 * frames, qPrintable(u"%1 of %2 frames"_s.arg(inside).arg(frames)));
        QList<double> jumps;
        for (const FocusPath::Key &key : path.keys) {
            if (key.cut)
                jumps.append(key.time);
        }
        QCOMPARE(jumps.size(), jumpCuts.size());
        for (qsizetype i = 0; i < jumps.size(); ++i)
            QVERIFY2(std::abs(jumps[i] - jumpCuts[i]) < 0.5 / 30, qPrintable(QString::number(jumps[i])));
    }

    // Another range, the analysis stopped on the way, and a file that is no video.
    void rangesStopsAndBadFiles()
    {
        const QString file = walkingFace(15);
        const std::optional<SubjectTrack> late = SubjectTrack::analyse(file, 7.5, 9.5);
        QVERIFY(late);
        QVERIFY(late->samples.first().time >= 7.5 - SubjectTrack::step);
        QVERIFY(late->samples.last().time < 9.5);
        QVERIFY(!late->samples.first().cut);
        int heard = 0;
        QVERIFY(!SubjectTrack::analyse(file, 0, 0, [&](double) { return ++heard < 3; }));
        QCOMPARE(heard, 3);
        QVERIFY(!SubjectTrack::analyse(test::realFile(u"broken/empty_zero_bytes.mp4"_s), 0, 0));
        QVERIFY(!SubjectTrack::analyse(test::realFile(u"broken/audio_only_no_video_stream.mp4"_s), 0, 0));
    }

    // Phone videos as they come (turned, 4K, HEVC with a varying frame rate): the path stays inside the
    // picture and moves within the camera's limits.
    void realPhoneVideos_data()
    {
        QTest::addColumn<QString>("file");
        const QDir videos(test::testDataFolder() + u"/video"_s);
        for (const QString &name : videos.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << videos.filePath(name);
    }

    void realPhoneVideos()
    {
        QFETCH(QString, file);
        const std::optional<SubjectTrack> track = SubjectTrack::analyse(file, 0, 0);
        QVERIFY(track);
        QVERIFY(!track->samples.isEmpty());
        // A portrait clip follows in the square format, a landscape one in 9:16.
        const Ratio ratio = track->picture.height() > track->picture.width() ? Ratio::square : Ratio::portrait;
        const FocusPath path = CameraPath::follow(*track, ratio, {0.5, 0.5});
        QVERIFY(!path.isEmpty());
        for (const FocusPath::Key &key : path.keys) {
            QVERIFY(key.focus.x() >= 0 && key.focus.x() <= 1);
            QVERIFY(key.focus.y() >= 0 && key.focus.y() <= 1);
            QVERIFY(key.time >= track->from && key.time <= track->to + 1e-6);
        }
        for (qsizetype i = 1; i < path.keys.size(); ++i)
            QVERIFY(path.keys[i].time >= path.keys[i - 1].time);
    }
};

LUMEN_TEST_MAIN(TestSubjectTrack)

#include "tst_subjecttrack.moc"
