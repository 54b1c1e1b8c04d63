// Finding the subject: a 12-megapixel photo (target under 150 ms), and the fixed focus of a 1080p
// H.264 and a 4K HEVC video (target under 10 % of the video's length on this machine). The first
// search of a thread reads the face model; it is counted separately.
//
//   bench_focus [SECONDS]      (length of the generated videos, default 60)
#include "focus/FocusFinder.h"
#include "focus/SubjectFinder.h"
#include "media/MediaProcessor.h"

#include <QElapsedTimer>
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
        {u"1080p H.264"_s, u"1920:1080"_s, u"400:400"_s,
         {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s, u"-g"_s, u"60"_s}},
        {u"4K HEVC"_s, u"3840:2160"_s, u"800:800"_s,
         {u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-x265-params"_s, u"keyint=60:log-level=error"_s}},
    };
    for (const Source &s : sources) {
        const QString file = dir.filePath(s.name.simplified().replace(u' ', u'-') + u".mp4"_s);
        std::printf("generating %.0f s of %s …\n", seconds, qPrintable(s.name));
        if (!generate(QStringList{u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, face,
                                  u"-filter_complex"_s, filter.arg(s.size, s.faceSize), u"-t"_s,
                                  QString::number(seconds), u"-r"_s, u"30"_s} +
                      s.codec + QStringList{file}))
            return 1;
        std::optional<FocusFinder::Result> found;
        const double ms = medianMs(3, [&] { found = FocusFinder::forVideo(file, Ratio::portrait, std::nullopt); });
        std::printf("  %s, %.0f s: focus found in %.0f ms = %.1f %% of its length (target < 10 %%); %s\n",
                    qPrintable(s.name), seconds, ms, ms / (seconds * 10), found ? qPrintable(found->sentence()) : "");
    }
    return 0;
}
