// Compares the image export with the vips command line doing the same work — decode upright with the
// 8000-pixel cap, crop, Lanczos resize to the format's size, JPEG at quality 92 without metadata — on a
// 4032 × 3024 photo and a 12000 × 6000 image, in one run. Each side runs as its own process so wall
// time and peak memory are measured alike (fork, exec, wait4).
//
//   bench_image_export LUMEN_TOOL [RUNS]      (RUNS default 5; the best run of each side counts)
#include "ProcessRun.h"
#include "media/CropRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace lumen;
using lumen::bench::Run;
using lumen::bench::runProcess;
using namespace Qt::StringLiterals;

namespace {

// The vips command line has no pipes between operations; intermediates go through memory-backed files.
Run runVipsChain(const QString &source, QSize capped, const QString &scratch, const QString &output)
{
    const QRect window = widenedToPixels(cropRect(QSizeF(capped), aspect(Ratio::portrait), {0.5, 0.5}));
    const QSize target = outputSize(Ratio::portrait);
    const QString a = scratch + u"/a.v"_s;
    const QString b = scratch + u"/b.v"_s;
    const QList<QStringList> steps = {
        {u"vips"_s, u"thumbnail"_s, source, a, u"8000"_s, u"--height"_s, u"8000"_s, u"--size"_s, u"down"_s},
        {u"vips"_s, u"extract_area"_s, a, b, QString::number(window.x()), QString::number(window.y()),
         QString::number(window.width()), QString::number(window.height())},
        {u"vips"_s, u"resize"_s, b, output + u"[Q=92,strip,optimize_coding]"_s,
         QString::number(double(target.width()) / window.width(), 'g', 17), u"--vscale"_s,
         QString::number(double(target.height()) / window.height(), 'g', 17), u"--kernel"_s, u"lanczos3"_s},
    };
    Run total{.ok = true};
    for (const QStringList &step : steps) {
        const Run r = runProcess(step);
        total.seconds += r.seconds;
        total.peakMegabytes = std::max(total.peakMegabytes, r.peakMegabytes);
        total.ok = total.ok && r.ok;
    }
    QFile::remove(a);
    QFile::remove(b);
    return total;
}

bool make(const QStringList &command)
{
    return runProcess(command).ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_image_export LUMEN_TOOL [RUNS]\n");
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString scratch = QDir(u"/dev/shm"_s).exists() ? u"/dev/shm"_s : dir.path();
    const QString photo = dir.filePath(u"photo-4032x3024.jpg"_s);
    const QString big = dir.filePath(u"big-12000x6000.jpg"_s);
    // Photo-like content with fine detail, so neither decoder gets an easy, flat image.
    if (!make({u"ffmpeg"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
               u"mandelbrot=size=4032x3024,noise=alls=30:allf=t"_s, u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"3"_s,
               photo}) ||
        !make({u"ffmpeg"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
               u"testsrc2=size=12000x6000,noise=alls=30:allf=t"_s, u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"3"_s,
               big})) {
        std::fprintf(stderr, "could not make the sources with ffmpeg\n");
        return 1;
    }

    struct Case
    {
        const char *name;
        QString file;
        QSize capped;
    };
    const Case cases[] = {{"4032x3024 photo", photo, QSize(4032, 3024)},
                          {"12000x6000 image", big, QSize(8000, 4000)}};
    std::printf("%-18s %12s %12s %8s %14s %14s\n", "source", "ours (s)", "vips (s)", "ratio", "ours peak MB",
                "vips peak MB");
    for (const Case &c : cases) {
        Run best{.seconds = 1e9, .ok = true};
        Run bestVips{.seconds = 1e9, .ok = true};
        for (int i = 0; i < runs; ++i) {
            const Run ours = runProcess({tool, u"export-image"_s, c.file, u"--ratio"_s, u"9:16"_s,
                                         u"--focus"_s, u"0.5,0.5"_s, u"--out-dir"_s, dir.path()});
            const Run theirs = runVipsChain(c.file, c.capped, scratch, dir.filePath(u"vips.jpg"_s));
            if (!ours.ok || !theirs.ok) {
                std::fprintf(stderr, "a run failed (%s)\n", c.name);
                return 1;
            }
            if (ours.seconds < best.seconds)
                best = ours;
            if (theirs.seconds < bestVips.seconds)
                bestVips = theirs;
        }
        std::printf("%-18s %12.3f %12.3f %8.2f %14.1f %14.1f\n", c.name, best.seconds, bestVips.seconds,
                    best.seconds / bestVips.seconds, best.peakMegabytes, bestVips.peakMegabytes);
    }
    return 0;
}
