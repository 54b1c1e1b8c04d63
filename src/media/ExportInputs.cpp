/*
 * Boils the inputs of an export down to a digest and runs the export from the same inputs. look()
 * captures a file's state on disk, digest() writes that state and the settings as lines of text
 * and hashes them, and exportMedium() hands the fields to the image or the video exporter.
 */
#include "ExportInputs.h"

#include "MediaProcessor.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Numbers in a form that cannot differ between two equal values: the shortest exact round trip.
QString exact(double v)
{
    // 17 significant digits tell any two different doubles apart; 0.1 becomes 0.10000000000000001.
    return QString::number(v, 'g', 17);
}

QString describe(const ExportInputs::OnDisk &file)
{
    return u"%1|%2|%3|%4:%5|%6"_s.arg(file.path)
        .arg(file.size)
        .arg(file.modified.toMSecsSinceEpoch())
        .arg(file.device)
        .arg(file.inode)
        .arg(file.statusChangedNs);
}

} // namespace

ExportInputs::OnDisk ExportInputs::look(const QString &path)
{
    const QFileInfo info(path);
    struct stat status {};
    // A file that is missing or that stat() cannot reach gets size -1 and a zero identity; it
    // still yields a digest, which differs once the file is there.
    if (!info.exists() || ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) != 0)
        return {info.absoluteFilePath(), -1, {}};
    return {info.absoluteFilePath(),
            info.size(),
            info.lastModified().toUTC(),
            quint64(status.st_dev),
            quint64(status.st_ino),
            qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

QByteArray ExportInputs::digest() const
{
    QStringList parts{u"lumen-export-2"_s, kind == MediaItem::Kind::video ? u"video"_s : u"image"_s,
                      describe(source), rawValue(ratio), exact(focus.x()), exact(focus.y())};
    // For an image, trim, path and music stay out, so leftover values there do not change its
    // digest.
    if (kind == MediaItem::Kind::video) {
        parts << (trim ? exact(trim->start) + u'-' + exact(trim->end) : u"whole"_s);
        // A cut key ends in an exclamation mark: time 1.5 and focus (0.25, 0.5) give 1.5:0.25,0.5!
        for (const FocusPath::Key &key : path.keys)
            parts << u"%1:%2,%3%4"_s.arg(exact(key.time), exact(key.focus.x()), exact(key.focus.y()),
                                         key.cut ? u"!"_s : QString());
        parts << rawValue(music);
        // In the other modes a changed volume or music file leaves the digest as it is.
        if (music == MusicMode::own) {
            parts << (musicFile ? describe(*musicFile) : u"no music file"_s) << exact(musicVolume)
                  << exact(originalVolume);
        }
    }
    return QCryptographicHash::hash(parts.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
}

QString exportMedium(const ExportInputs &in, const std::function<void(double)> &progress, const QString &folder)
{
    if (in.kind == MediaItem::Kind::image)
        return MediaProcessor::exportImage(in.source.path, in.ratio, in.focus, folder);
    const std::optional<QString> music = in.musicFile ? std::optional(in.musicFile->path) : std::nullopt;
    return MediaProcessor::exportVideo(in.source.path, in.ratio, in.focus, in.music, music, in.musicVolume,
                                       in.originalVolume, progress, folder, in.trim, in.path);
}

} // namespace lumen
