// Finding the subject: a 12-megapixel photo (target under 150 ms); the subject (a face a twelfth of
// the width) tracked through a 1080p H.264 and a 4K HEVC video as phones film them, with a keyframe every second (target under 10 % of the
// video's length on this machine), and through a 1080p video with a keyframe only every ten seconds,
// where the pictures between are decoded too; the path worked out from a track; and the export of a
// 1080p clip to 9:16 with the followed path against the same export with a fixed focus (target: no
// more than 3 % slower). The first search of a thread reads the face model; it is counted separately.
//
//   bench_focus [SECONDS] [EXPORT_SECONDS]   (lengths of the generated videos, default 60 and 20)
#include "focus/CameraPath.h"
#include "focus/FocusFinder.h"
#include "focus/SubjectFinder.h"
#include "media/MediaProcessor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

bool generate(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments);
    ffmpeg.waitForFinished(-1);
    return ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 60;
    const double exportSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 20;
    const QString testdata = QStringLiteral(LUMEN_TESTDATA_DIR);
    const QString face = testdata + u"/images/face_astronaut_nasa_512x512.png"_s;
    const QString background = testdata + u"/images/orientation/Landscape_1.jpg"_s;
    QTemporaryDir dir;

    // A 4032 × 3024 JPEG: a real landscape with the real face in it.
    QImage photo = QImage(background).scaled(4032, 3024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        QPainter painter(&photo);
        painter.drawImage(QRect(2300, 900, 1400, 1400), QImage(face)); // the face a tenth of the width
    }
    const QString photoFile = dir.filePath(u"photo-12mp.jpg"_s);
    photo.save(photoFile, "JPEG", 92);

    QElapsedTimer first;
    first.start();
    const FocusFinder::Result once = FocusFinder::forPicture(photoFile, Ratio::portrait);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const double pictureMs = medianMs(9, [&] { (void)FocusFinder::forPicture(photoFile, Ratio::portrait); });
    const double decodeMs = medianMs(9, [&] { (void)MediaProcessor::previewImage(photoFile, 1024); });

    std::printf("subject of a 12-megapixel JPEG (%s):\n", qPrintable(once.sentence()));
    std::printf("  focus found: median %.1f ms (target < 150 ms), of which the 1024-pixel decode %.1f ms\n",
                pictureMs, decodeMs);
    std::printf("  the first search of a thread, reading the face model too: %.1f ms\n", firstMs);

    // Videos: the face moving across a landscape, as phones film them.
    const QString filter = u"[0]scale=%1,setsar=1[bg];[1]scale=%2[f];"
                           u"[bg][f]overlay=x='(W-w)*(0.5+0.4*sin(t/4))':y=(H-h)/2:shortest=1,format=yuv420p"_s;
    struct Source
    {
        QString name;
        QString size;
        QString faceSize;
        QStringList codec;
    };
    const QList<Source> sources{
        {u"1080p H.264"_s, u"1920:1080"_s, u"640:640"_s,
         {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s, u"-g"_s, u"30"_s}},
        {u"4K HEVC"_s, u"3840:2160"_s, u"1280:1280"_s,
         {u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-x265-params"_s, u"keyint=30:log-level=error"_s}},
        {u"1080p H.264, keyframe every 10 s"_s, u"1920:1080"_s, u"640:640"_s,
         {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s, u"-g"_s, u"300"_s}},
    };
    for (const Source &s : sources) {
        const QString file = dir.filePath(QString(s.name).remove(u',').replace(u' ', u'-') + u".mp4"_s);
        std::printf("generating %.0f s of %s …\n", seconds, qPrintable(s.name));
        if (!generate(QStringList{u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, face,
                                  u"-filter_complex"_s, filter.arg(s.size, s.faceSize), u"-t"_s,
                                  QString::number(seconds), u"-r"_s, u"30"_s} +
                      s.codec + QStringList{file}))
            return 1;
        std::optional<SubjectTrack> track;
        const double ms = medianMs(3, [&] { track = SubjectTrack::analyse(file, 0, 0); });
        if (!track)
            return 1;
        const FocusFinder::Result found = FocusFinder::forTrack(*track, Ratio::portrait);
        FocusPath path;
        const double pathMs = medianMs(9, [&] { path = CameraPath::follow(*track, Ratio::portrait, {0.5, 0.5}); });
        std::printf("  %s, %.0f s: subject tracked in %.0f ms = %.1f %% of its length (target < 10 %%), %lld samples; "
                    "%s\n  fixed focus from it and the followed path (%lld keys) in %.2f ms\n",
                    qPrintable(s.name), seconds, ms, ms / (seconds * 10), qlonglong(track->samples.size()),
                    qPrintable(found.sentence()), qlonglong(path.keys.size()), pathMs);
    }

    // The export with the path against the export with a fixed focus, alternately, on the same clip.
    // The clip has a phone sensor's grain: on a noiseless still background the encoder would find a
    // fixed window almost free and a moving one not, which measures the picture, not the path.
    const QString clip = dir.filePath(u"export-1080p.mp4"_s);
    std::printf("generating %.0f s of 1080p H.264 with sensor grain for the export …\n", exportSeconds);
    const QString grainy = QString(filter).replace(u",format=yuv420p"_s, u",noise=alls=6:allf=t,format=yuv420p"_s);
    if (!generate(QStringList{u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, face,
                              u"-filter_complex"_s, grainy.arg(u"1920:1080"_s, u"640:640"_s), u"-t"_s,
                              QString::number(exportSeconds), u"-r"_s, u"30"_s, u"-c:v"_s, u"libx264"_s,
                              u"-preset"_s, u"veryfast"_s, u"-g"_s, u"30"_s, clip}))
        return 1;
    const std::optional<SubjectTrack> clipTrack = SubjectTrack::analyse(clip, 0, 0);
    if (!clipTrack)
        return 1;
    const FocusPath clipPath = CameraPath::follow(*clipTrack, Ratio::portrait, {0.5, 0.5});
    QList<double> fixedMs, followedMs;
    for (int run = 0; run < 3; ++run) {
        for (const bool follow : {false, true}) {
            QElapsedTimer t;
            t.start();
            const QString out = MediaProcessor::exportVideo(clip, Ratio::portrait, {0.5, 0.5}, MusicMode::none,
                                                            std::nullopt, 0, 0, {}, dir.path(), std::nullopt,
                                                            follow ? clipPath : FocusPath());
            (follow ? followedMs : fixedMs).append(double(t.nsecsElapsed()) / 1e6);
            QFile::remove(out);
        }
    }
    std::sort(fixedMs.begin(), fixedMs.end());
    std::sort(followedMs.begin(), followedMs.end());
    const double fixed = fixedMs.at(1), followed = followedMs.at(1);
    std::printf("export of %.0f s 1080p to 9:16 (%lld path keys): fixed focus %.0f ms, followed path %.0f ms "
                "(%+.1f %%, target ≤ +3 %%)\n",
                exportSeconds, qlonglong(clipPath.keys.size()), fixed, followed, (followed / fixed - 1) * 100);
    return 0;
}
