// Runs our video export and the ffmpeg command line with the same settings — crop, Lanczos scale,
// constant frame rate, libx264 medium CRF 18 High with a closed two-second GOP, BT.709 tags, AAC 192k
// 48 kHz stereo, faststart — on the same 1080p30 ten-second source, alternating, and prints the median
// wall-time ratio and both peak memories.
//
//   bench_video_export LUMEN_TOOL [RUNS]     (RUNS default 3)
#include "ProcessRun.h"
#include "media/CropRule.h"
#include "media/VideoExportPlan.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;
using lumen::bench::Run;
using lumen::bench::runProcess;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_video_export LUMEN_TOOL [RUNS]\n");
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString source = dir.filePath(u"source-1080p30-10s.mp4"_s);
    const Run made = runProcess({u"ffmpeg"_s,
                                 u"-v"_s,
                                 u"error"_s,
                                 u"-f"_s,
                                 u"lavfi"_s,
                                 u"-i"_s,
                                 u"testsrc2=size=1920x1080:rate=30"_s,
                                 u"-f"_s,
                                 u"lavfi"_s,
                                 u"-i"_s,
                                 u"sine=frequency=440:sample_rate=48000"_s,
                                 u"-t"_s,
                                 u"10"_s,
                                 u"-c:v"_s,
                                 u"libx264"_s,
                                 u"-preset"_s,
                                 u"veryfast"_s,
                                 u"-crf"_s,
                                 u"16"_s,
                                 u"-pix_fmt"_s,
                                 u"yuv420p"_s,
                                 u"-c:a"_s,
                                 u"aac"_s,
                                 u"-b:a"_s,
                                 u"192k"_s,
                                 source});
    if (!made.ok) {
        std::fprintf(stderr, "could not make the source with ffmpeg\n");
        return 1;
    }

    // The same picture chain our export builds for this source as 9:16 around the centre.
    VideoExportPlan::Picture picture;
    picture.coded = QSize(1920, 1080);
    picture.stored = QSizeF(1920, 1080);
    picture.crop = cropRect(picture.stored, aspect(Ratio::portrait), {0.5, 0.5});
    picture.output = outputSize(Ratio::portrait);
    picture.rate = 30;
    picture.duration = 10.0;

    const QStringList ours = {tool,          u"export-video"_s, source,       u"--ratio"_s,
                              u"9:16"_s,     u"--focus"_s,      u"0.5,0.5"_s, u"--music"_s,
                              u"original"_s, u"--out-dir"_s,    dir.path()};
    const QStringList theirs = {u"ffmpeg"_s,
                                u"-v"_s,
                                u"error"_s,
                                u"-y"_s,
                                u"-i"_s,
                                source,
                                u"-vf"_s,
                                VideoExportPlan::pictureFilter(picture),
                                u"-c:v"_s,
                                u"libx264"_s,
                                u"-preset"_s,
                                u"medium"_s,
                                u"-crf"_s,
                                u"18"_s,
                                u"-profile:v"_s,
                                u"high"_s,
                                u"-g"_s,
                                u"60"_s,
                                u"-flags"_s,
                                u"+cgop"_s,
                                u"-x264-params"_s,
                                u"open-gop=0"_s,
                                u"-color_primaries"_s,
                                u"bt709"_s,
                                u"-color_trc"_s,
                                u"bt709"_s,
                                u"-colorspace"_s,
                                u"bt709"_s,
                                u"-c:a"_s,
                                u"aac"_s,
                                u"-b:a"_s,
                                u"192k"_s,
                                u"-ar"_s,
                                u"48000"_s,
                                u"-ac"_s,
                                u"2"_s,
                                u"-movflags"_s,
                                u"+faststart"_s,
                                dir.filePath(u"ffmpeg.mp4"_s)};
    std::printf("ours:   %s\nffmpeg: %s\n\n", qPrintable(ours.join(u' ')), qPrintable(theirs.join(u' ')));

    std::vector<double> ourTimes, theirTimes;
    double ourPeak = 0, theirPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run a = runProcess(ours);
        const Run b = runProcess(theirs);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        ourTimes.push_back(a.seconds);
        theirTimes.push_back(b.seconds);
        ourPeak = std::max(ourPeak, a.peakMegabytes);
        theirPeak = std::max(theirPeak, b.peakMegabytes);
        std::printf("run %d: ours %.2f s, ffmpeg %.2f s\n", i + 1, a.seconds, b.seconds);
    }
    std::printf("\nmedian wall time: ours %.2f s, ffmpeg %.2f s, ratio %.3f (target <= 1.0)\n",
                median(ourTimes), median(theirTimes), median(ourTimes) / median(theirTimes));
    std::printf("peak memory: ours %.1f MB, ffmpeg %.1f MB (target: ours <= ffmpeg)\n", ourPeak, theirPeak);
    return 0;
}
