// A carousel of ten 12-megapixel photos (4000 × 3000 JPEGs with fine detail and noise, so that neither
// side gets an easy, flat picture) exported to 4:5 (1080 × 1350) through exportMediaBatch, against the
// vips command line doing the same ten one after another as a user would type it:
//
//   vips thumbnail photo.jpg "out.jpg[Q=92,strip,optimize_coding]" 1080 --height 1350 --crop centre
//
// (the same output as ours: quality 92, no metadata, optimised Huffman tables). Beside the batch as
// shipped (as many pictures at once as there are cores, libvips' own threads at their default of one
// per core for each) it runs the batch with libvips held to one thread per picture, and our export one
// picture after another with either: what shows whether pictures side by side pay off and whether
// libvips' threads should be held back while they run.
//
// Each of our runs is a fresh process of this program (--export), so libvips starts cold and the peak
// memory (VmHWM) is that run's alone; it reports the wall and CPU time of the export itself. The vips
// side is timed from the first process start to the last exit, its CPU time summed and its peak the
// largest of its processes. The run with the best wall time counts on every side.
//
//   bench_carousel_export [RUNS]      (RUNS default 3)
#include "ProcessRun.h"
#include "media/CropRule.h"
#include "media/ExportInputs.h"
#include "media/MediaBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;
using lumen::bench::Run;
using lumen::bench::runProcess;

namespace {

constexpr int photoCount = 10;

QStringList photosIn(const QString &folder)
{
    QStringList photos;
    for (const QString &name : QDir(folder).entryList({u"photo-*.jpg"_s}, QDir::Files, QDir::Name))
        photos << folder + u'/' + name;
    return photos;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

bool rightSize(const QString &file)
{
    return QImageReader(file).size() == outputSize(Ratio::feed);
}

// The child: exports the photos of `folder` into `out`, as a batch or one by one, and prints
// "SECONDS CPU_SECONDS PEAK_MB".
int exportPhotos(const QString &mode, const QString &folder, const QString &out)
{
    QList<MediaBatchItem> items;
    for (const QString &photo : photosIn(folder)) {
        MediaBatchItem item;
        item.inputs.kind = MediaItem::Kind::image;
        item.inputs.source = ExportInputs::look(photo);
        item.inputs.ratio = Ratio::feed;
        items << item;
    }
    // Every export but the batch's gets a folder of its own: export names go by the second.
    const auto folderOf = [&out](qsizetype i) {
        return out + u'/' + QString::number(i);
    };
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QStringList made;
    try {
        if (mode == u"batch"_s) {
            made = exportMediaBatch(items, {}, out);
        } else {
            for (qsizetype i = 0; i < items.size(); ++i)
                made << exportMedium(items[i].inputs, {}, folderOf(i));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (made.size() != items.size() || !std::all_of(made.begin(), made.end(), rightSize)) {
        std::fprintf(stderr, "the exports are not all there in the format's size\n");
        return 1;
    }
    std::printf("%.4f %.4f %.1f\n", seconds, cpu, peakMegabytes());
    return 0;
}

// One run of ours in a fresh process; `vipsThreads` 0 leaves libvips' default (one per core).
Run ours(const QString &mode, int vipsThreads, const QString &folder)
{
    QTemporaryDir out;
    for (int i = 0; i < photoCount; ++i)
        QDir(out.path()).mkdir(QString::number(i));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"VIPS_CONCURRENCY"_s);
    if (vipsThreads > 0)
        environment.insert(u"VIPS_CONCURRENCY"_s, QString::number(vipsThreads));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--export"_s, mode, folder, out.path()});
    if (!child.waitForFinished(600'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return {};
    return {.seconds = figures[0].toDouble(),
            .cpuSeconds = figures[1].toDouble(),
            .peakMegabytes = figures[2].toDouble(),
            .ok = true};
}

Run vipsCommandLine(const QStringList &photos, const QString &out)
{
    const QSize size = outputSize(Ratio::feed);
    Run total{.ok = true};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < photos.size(); ++i) {
        const QString target = out + u"/vips-%1.jpg"_s.arg(i);
        const Run r = runProcess({u"vips"_s, u"thumbnail"_s, photos[i],
                                  target + u"[Q=92,strip,optimize_coding]"_s, QString::number(size.width()),
                                  u"--height"_s, QString::number(size.height()), u"--crop"_s, u"centre"_s});
        total.ok = total.ok && r.ok && rightSize(target);
        total.cpuSeconds += r.cpuSeconds;
        total.peakMegabytes = std::max(total.peakMegabytes, r.peakMegabytes);
    }
    total.seconds = double(timer.nsecsElapsed()) / 1e9;
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == u"--export"_s)
        return exportPhotos(arguments[2], arguments[3], arguments[4]);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir dir;
    // Ten frames of a zooming fractal under fresh noise each: ten different photos in one command.
    std::printf("making %d photos of 4000 x 3000 ...\n", photoCount);
    if (!runProcess({u"ffmpeg"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"mandelbrot=size=4000x3000:rate=5,noise=alls=30:allf=t"_s, u"-frames:v"_s,
                     QString::number(photoCount), u"-q:v"_s, u"3"_s, dir.filePath(u"photo-%02d.jpg"_s)})
             .ok ||
        photosIn(dir.path()).size() != photoCount) {
        std::fprintf(stderr, "could not make the photos with ffmpeg\n");
        return 1;
    }
    qint64 bytes = 0;
    for (const QString &photo : photosIn(dir.path()))
        bytes += QFileInfo(photo).size();
    std::printf("%d photos, %.1f MB of JPEG; %d runs each, the best counts\n\n", photoCount,
                double(bytes) / 1e6, runs);

    struct Side
    {
        const char *name;
        QString mode; // empty: the vips command line
        int vipsThreads = 0;
        Run best{.seconds = 1e9};
    };
    Side sides[] = {{"vips command line, one by one", {}},
                    {"ours: batch (as shipped)", u"batch"_s},
                    {"ours: batch, VIPS_CONCURRENCY=1", u"batch"_s, 1},
                    {"ours: one by one", u"one-by-one"_s},
                    {"ours: one by one, VIPS_CONCURRENCY=1", u"one-by-one"_s, 1}};
    // The sides take turns, so a slow moment of the machine does not fall on one side only.
    for (int run = 0; run < runs; ++run) {
        for (Side &side : sides) {
            Run r;
            if (side.mode.isEmpty()) {
                QTemporaryDir out;
                r = vipsCommandLine(photosIn(dir.path()), out.path());
            } else {
                r = ours(side.mode, side.vipsThreads, dir.path());
            }
            if (!r.ok) {
                std::fprintf(stderr, "a run failed (%s)\n", side.name);
                return 1;
            }
            if (r.seconds < side.best.seconds)
                side.best = r;
        }
    }

    const Run &vips = sides[0].best;
    std::printf("%-38s %10s %14s %10s %10s\n", "ten photos to 4:5 (1080 x 1350)", "wall (s)", "ratio to vips",
                "CPU (s)", "peak MB");
    for (const Side &side : sides) {
        std::printf("%-38s %10.3f %14.2f %10.3f %10.1f\n", side.name, side.best.seconds,
                    side.best.seconds / vips.seconds, side.best.cpuSeconds, side.best.peakMegabytes);
    }
    const Run &shipped = sides[1].best;
    const double ratio = shipped.seconds / vips.seconds;
    std::printf(
        "\nbatch against the vips command line: %.2f (target at most 0.60: %s); peak %.0f MB (target under "
        "1024 MB: %s)\n",
        ratio, ratio <= 0.6 ? "met" : "missed", shipped.peakMegabytes,
        shipped.peakMegabytes < 1024 ? "met" : "missed");
    return 0;
}
