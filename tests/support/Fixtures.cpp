#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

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
    if (QFile::exists(path))
        return path;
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
    if (!image.save(path))
        return {};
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

double meanDifference(const QImage &a, const QImage &b)
{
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
