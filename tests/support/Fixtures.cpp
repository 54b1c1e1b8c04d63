/*
 * Makes the media that tests feed to the program and measures what came out. Generated files share
 * one build folder: ffmpeg clips are kept and reused by name, while pictures and plain files are
 * written anew at each call. The probing and decoding helpers run ffprobe or ffmpeg and parse
 * standard output, so a run that prints nothing shows as an empty result. Tone amplitude and mean
 * pixel difference are plain calculations that turn sound or pictures into one number a test can
 * bound.
 */
#include "Fixtures.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QtDebug>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace lumen::test {

namespace {

QString folder()
{
    const QString path = QStringLiteral(LUMEN_FIXTURE_DIR);
    QDir().mkpath(path);
    return path;
}

} // namespace

QString ffmpegFixture(const QString &name, const QStringList &arguments)
{
    const QString path = folder() + u'/' + name;
    // An existing file is returned whatever the arguments say, so changed arguments need a new
    // name or an emptied folder.
    if (QFile::exists(path))
        return path;
    // ffmpeg picks the container by the suffix, so it is repeated: clip.mp4 is first written as
    // clip.mp4.part.mp4. An interrupted run leaves nothing under the final name.
    const QString partial = path + u".part."_s + QFileInfo(path).suffix();
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments + QStringList{partial});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg could not make" << name << ffmpeg.readAllStandardError();
        return {};
    }
    QFile::rename(partial, path);
    return path;
}

QString imageFixture(const QString &name, const QImage &image)
{
    const QString path = folder() + u'/' + name;
    // Written beside and renamed over: a test running at the same time never reads half a picture.
    const QString part = path + u".part-"_s + QString::number(QCoreApplication::applicationPid()) + u'.' +
                         QFileInfo(name).suffix();
    // The process id in the side file's name keeps two test programs from writing to the same one.
    if (!image.save(part, QFileInfo(name).suffix().toLatin1().constData())) {
        QFile::remove(part);
        return {};
    }
    // rename(2) replaces the old file in one step, where QFile::rename would not replace it at all.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return {};
    }
    return path;
}

QString fileFixture(const QString &name, const QByteArray &bytes)
{
    const QString path = folder() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

QJsonObject ffprobe(const QString &file)
{
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-print_format"_s, u"json"_s, u"-show_streams"_s,
                               u"-show_format"_s, file});
    probe.waitForFinished(60000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

QImage frameAt(const QString &file, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-v"_s, u"error"_s, u"-ss"_s, QString::number(seconds, 'f', 3), u"-i"_s, file,
                  u"-frames:v"_s, u"1"_s, u"-f"_s, u"image2pipe"_s, u"-vcodec"_s, u"png"_s, u"-"_s});
    ffmpeg.waitForFinished(60000);
    return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG");
}

std::vector<float> monoSamples(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, file, u"-map"_s, u"0:a:0"_s, u"-ac"_s, u"1"_s,
                               u"-ar"_s, u"48000"_s, u"-f"_s, u"f32le"_s, u"-"_s});
    ffmpeg.waitForFinished(60000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // A trailing partial sample is dropped: 10 bytes give 2 floats.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

double toneAmplitude(const std::vector<float> &samples, double frequency, double fromSeconds,
                     double toSeconds)
{
    // Seconds become sample indexes, so 0.5 s is 24000. A negative start counts as 0, an end past
    // the signal is cut to its size, and an empty range gives 0.
    const size_t from = size_t(std::max(0.0, fromSeconds * 48000));
    const size_t to = std::min(samples.size(), size_t(toSeconds * 48000));
    if (to <= from)
        return 0;
    const double w = 2 * M_PI * frequency / 48000;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A over N samples has a magnitude of about A·N/2, hence the factor 2 and
    // the division by N. Rounding can push the power just below zero, which the square root would
    // not take.
    return 2 * std::sqrt(std::max(0.0, power)) / double(to - from);
}

double meanDifference(const QImage &a, const QImage &b)
{
    // 255 is the greatest difference there can be, so incomparable pictures fail a test that asks
    // for a small one.
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

} // namespace lumen::test
