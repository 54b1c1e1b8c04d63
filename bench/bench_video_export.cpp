// Our video export against the ffmpeg command a user would otherwise type for the same job — crop,
// Lanczos scale with the default flags, constant frame rate, libx264 medium CRF 18 — on two generated
// sources: a 1080p30 ten-second clip and a 4K60 HEVC phone clip stored landscape with a 90° display
// matrix. The two run alternately; the bench prints wall time, CPU time and peak memory of each (median
// over the runs, peak the largest), and the picture quality of both outputs as SSIM against one
// reference: the source upright, cropped at the exact window and scaled with the most careful filter,
// so neither side is measured against its own rounding.
//
// With --identical the command gets our encoder's options instead (preset faster, CRF 18, a keyframe
// every two seconds, closed GOPs, the 20 Mbit/s cap, AAC 128 kbit/s): what is left is the engine's own
// overhead (target: a ratio of at most 1.00).
//
//   bench_video_export LUMEN_TOOL [RUNS] [--only 1080p|4k] [--identical]     (RUNS default 3)
#include "ProcessRun.h"
#include "media/CropRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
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

// A number as a user would type it: no trailing zeros.
QString typed(double v)
{
    return QString::number(v, 'g', 10);
}

struct Source
{
    QString name;
    QString file;
    QSizeF upright; // as shown, after the display matrix
    int rate = 30;
};

// A test picture with a tone, encoded by the ffmpeg command line with the given video settings.
bool generate(const QString &size, int rate, int seconds, const QStringList &video, const QString &out)
{
    QStringList command = {u"ffmpeg"_s,
                           u"-v"_s,
                           u"error"_s,
                           u"-f"_s,
                           u"lavfi"_s,
                           u"-i"_s,
                           u"testsrc2=size=%1:rate=%2"_s.arg(size).arg(rate),
                           u"-f"_s,
                           u"lavfi"_s,
                           u"-i"_s,
                           u"sine=frequency=440:sample_rate=48000"_s,
                           u"-t"_s,
                           QString::number(seconds)};
    command << video << u"-pix_fmt"_s << u"yuv420p"_s << u"-c:a"_s << u"aac"_s << u"-b:a"_s << u"192k"_s
            << out;
    return runProcess(command).ok;
}

bool makeSources(const QString &dir, std::vector<Source> &sources, const QString &only)
{
    if (only.isEmpty() || only == u"1080p") {
        const QString file = dir + u"/source-1080p30-10s.mp4"_s;
        if (!generate(u"1920x1080"_s, 30, 10,
                      {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s, u"-crf"_s, u"16"_s}, file))
            return false;
        sources.push_back({u"1080p30 H.264, 10 s"_s, file, {1920, 1080}, 30});
    }
    if (only.isEmpty() || only == u"4k") {
        // As a phone writes it: HEVC 8-bit 4:2:0, 3840 × 2160 stored, turned upright by the display matrix.
        const QString stored = dir + u"/source-4k60-hevc-stored.mp4"_s;
        const QString file = dir + u"/source-4k60-hevc-rot90-4s.mp4"_s;
        if (!generate(u"3840x2160"_s, 60, 4,
                      {u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-crf"_s, u"20"_s, u"-tag:v"_s,
                       u"hvc1"_s, u"-x265-params"_s, u"log-level=error"_s},
                      stored))
            return false;
        // The display matrix is only written on a stream copy; a phone's reads -90°.
        const Run turned = runProcess({u"ffmpeg"_s, u"-v"_s, u"error"_s, u"-i"_s, stored, u"-c"_s, u"copy"_s,
                                       u"-metadata:s:v:0"_s, u"rotate=270"_s, file});
        if (!turned.ok)
            return false;
        sources.push_back({u"4K60 HEVC phone clip (90°), 4 s"_s, file, {2160, 3840}, 60});
    }
    return true;
}

// The command as a user types it for the 9:16 window around the centre.
QStringList plainCommand(const Source &s, const QRectF &crop, const QString &out)
{
    return {u"ffmpeg"_s,
            u"-v"_s,
            u"error"_s,
            u"-y"_s,
            u"-i"_s,
            s.file,
            u"-vf"_s,
            u"crop=%1:%2:%3:%4,scale=1080:1920:flags=lanczos,fps=%5,format=yuv420p"_s.arg(typed(crop.width()))
                .arg(typed(crop.height()))
                .arg(typed(crop.x()))
                .arg(typed(crop.y()))
                .arg(s.rate),
            u"-c:v"_s,
            u"libx264"_s,
            u"-preset"_s,
            u"medium"_s,
            u"-crf"_s,
            u"18"_s,
            u"-g"_s,
            QString::number(2 * s.rate),
            u"-bf"_s,
            u"3"_s,
            u"-profile:v"_s,
            u"high"_s,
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
            out};
}

// The reference picture chain: where the exact window has fractional edges, the source is first
// enlarged by a whole factor that makes them whole pixels, then cut, then brought to the output size.
QString referenceChain(const Source &s, const QRectF &crop)
{
    const auto whole = [&](int k) {
        for (double v : {crop.x(), crop.y(), crop.width(), crop.height()}) {
            if (std::abs(v * k - std::round(v * k)) > 1e-9)
                return false;
        }
        return true;
    };
    int k = 1;
    while (!whole(k) && k < 8)
        k *= 2;
    const QString careful = u"flags=lanczos+accurate_rnd+full_chroma_int+full_chroma_inp"_s;
    QStringList chain;
    if (k > 1) {
        chain << u"scale=%1:%2:%3"_s.arg(int(s.upright.width() * k))
                     .arg(int(s.upright.height() * k))
                     .arg(careful)
              << u"format=yuv444p"_s;
    }
    chain << u"crop=%1:%2:%3:%4:exact=1"_s.arg(std::lround(crop.width() * k))
                 .arg(std::lround(crop.height() * k))
                 .arg(std::lround(crop.x() * k))
                 .arg(std::lround(crop.y() * k));
    chain << u"scale=1080:1920:%1"_s.arg(careful) << u"fps=%1"_s.arg(s.rate) << u"format=yuv420p"_s
          << u"settb=1/%1,setpts=N"_s.arg(s.rate);
    return chain.join(u',');
}

// SSIM (all planes) of each output against the reference, in one pass over the source. Frames are
// paired by their number: both outputs have a constant rate from time zero, and pairing by timestamps
// would hinge on how each file expresses its start.
std::vector<double> ssimOf(const Source &s, const QRectF &crop, const QStringList &outputs)
{
    QStringList args = {u"-v"_s, u"info"_s, u"-nostats"_s};
    for (const QString &o : outputs)
        args << u"-i"_s << o;
    args << u"-i"_s << s.file;
    const int n = int(outputs.size());
    QString graph = u"[%1:v]%2,split=%3"_s.arg(n).arg(referenceChain(s, crop)).arg(n);
    for (int i = 0; i < n; ++i)
        graph += u"[r%1]"_s.arg(i);
    graph += u";"_s;
    for (int i = 0; i < n; ++i)
        graph += u"[%1:v]format=yuv420p,settb=1/%2,setpts=N[o%1];[o%1][r%1]ssim@out%1;"_s.arg(i).arg(s.rate);
    graph.chop(1);
    args << u"-lavfi"_s << graph << u"-f"_s << u"null"_s << u"-"_s;
    QProcess p;
    p.start(u"ffmpeg"_s, args);
    p.waitForFinished(-1);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // The filters report when the graph is torn down, in no fixed order: each is found by its name.
    std::vector<double> values(size_t(n), std::nan(""));
    static const QRegularExpression all(uR"(\[ssim@out(\d+) @[^\]]*\] SSIM Y:.* All:([0-9.]+))"_s);
    for (auto it = all.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int index = m.captured(1).toInt();
        if (index >= 0 && index < n)
            values[size_t(index)] = m.captured(2).toDouble();
    }
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }))
        std::fprintf(stderr, "SSIM could not be measured:\n%s\n", qPrintable(log.right(2000)));
    return values;
}

struct Side
{
    std::vector<double> wall, cpu;
    double peak = 0;
    void add(const Run &r)
    {
        wall.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
        peak = std::max(peak, r.peakMegabytes);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    if (const qsizetype at = args.indexOf(u"--only"_s); at >= 0 && at + 1 < args.size()) {
        only = args[at + 1];
        args.remove(at, 2);
    }
    const bool identical = args.removeAll(u"--identical"_s) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_video_export LUMEN_TOOL [RUNS] [--only 1080p|4k]\n");
        return 2;
    }
    const QString tool = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;

    QTemporaryDir dir;
    std::vector<Source> sources;
    if (!makeSources(dir.path(), sources, only)) {
        std::fprintf(stderr, "could not make the sources with ffmpeg\n");
        return 1;
    }

    bool targetsMet = true;
    for (const Source &s : sources) {
        const QRectF crop = cropRect(s.upright, aspect(Ratio::portrait), {0.5, 0.5});
        const QString ourDir = dir.filePath(u"ours"_s);
        const QString theirFile = dir.filePath(u"ffmpeg.mp4"_s);
        const QStringList ours = {tool,          u"export-video"_s, s.file,       u"--ratio"_s,
                                  u"9:16"_s,     u"--focus"_s,      u"0.5,0.5"_s, u"--music"_s,
                                  u"original"_s, u"--out-dir"_s,    ourDir};
        QStringList theirs = plainCommand(s, crop, theirFile);
        if (identical) {
            const auto set = [&](const QString &option, const QString &value) {
                theirs[theirs.indexOf(option) + 1] = value;
            };
            set(u"-preset"_s, u"faster"_s);
            set(u"-b:a"_s, u"128k"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"-x264-params"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"open-gop=0"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"-maxrate"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"20M"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"-bufsize"_s);
            theirs.insert(theirs.indexOf(u"-c:a"_s), u"40M"_s);
        }
        std::printf("== %s\nours:   %s\nffmpeg: %s\n", qPrintable(s.name), qPrintable(ours.join(u' ')),
                    qPrintable(theirs.join(u' ')));

        Side a, b;
        QString ourFile;
        for (int i = 0; i < runs; ++i) {
            QDir(ourDir).removeRecursively();
            QDir().mkpath(ourDir);
            const Run ra = runProcess(ours);
            const Run rb = runProcess(theirs);
            if (!ra.ok || !rb.ok) {
                std::fprintf(stderr, "a run failed (ours %d, ffmpeg %d)\n", ra.ok, rb.ok);
                return 1;
            }
            a.add(ra);
            b.add(rb);
            std::printf("run %d: ours %.2f s (CPU %.1f s), ffmpeg %.2f s (CPU %.1f s)\n", i + 1, ra.seconds,
                        ra.cpuSeconds, rb.seconds, rb.cpuSeconds);
            const QStringList made = QDir(ourDir).entryList({u"*.mp4"_s}, QDir::Files);
            if (made.size() != 1) {
                std::fprintf(stderr, "our export left no single file\n");
                return 1;
            }
            ourFile = QDir(ourDir).filePath(made.first());
        }
        const std::vector<double> ssim = ssimOf(s, crop, {ourFile, theirFile});
        const double ratio = median(a.wall) / median(b.wall);
        std::printf(identical ? "wall  ours %6.2f s   ffmpeg %6.2f s   ratio %.3f (target <= 1.00, identical options)\n"
                              : "wall  ours %6.2f s   ffmpeg %6.2f s   ratio %.3f (target <= 0.9)\n",
                    median(a.wall),
                    median(b.wall), ratio);
        std::printf("CPU   ours %6.1f s   ffmpeg %6.1f s\n", median(a.cpu), median(b.cpu));
        std::printf("peak  ours %6.1f MB  ffmpeg %6.1f MB  (target: ours <= ffmpeg + 60 MB)\n", a.peak,
                    b.peak);
        std::printf("SSIM  ours %.5f    ffmpeg %.5f    (target: ours >= ffmpeg - 0.002)\n\n", ssim[0],
                    ssim[1]);
        targetsMet = targetsMet && ratio <= (identical ? 1.0 : 0.9) && a.peak <= b.peak + 60 && ssim[0] >= ssim[1] - 0.002;
    }
    std::printf("targets %s\n", targetsMet ? "met" : "NOT met");
    return 0;
}
