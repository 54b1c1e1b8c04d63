/*
 * Builds the time-stamped names of exports. One function only hands out a path for a file yet to
 * be written, the other moves a finished file to its name. They treat a taken name in opposite
 * ways: the first deletes what is there, the second counts on.
 */
#include "MediaProcessor.h"

#include "model/FileError.h"
#include "model/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumen::MediaProcessor {

QString outputURL(const QString &extension, const QString &folder)
{
    const QString name = u"Lumen Publish "_s +
                         QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH-mm-ss"_s) + u'.' + extension;
    const QString path = (folder.isEmpty() ? Paths::exports() : folder) + u'/' + name;
    QFile::remove(path); // usually there is none
    return path;
}

QString placeExport(const QString &file, std::optional<int> position, const QString &folder, const QDateTime &time)
{
    QString stem = (folder.isEmpty() ? Paths::exports() : folder) + u"/Lumen Publish "_s +
                   time.toString(u"yyyy-MM-dd HH-mm-ss"_s);
    if (position)
        stem += u' ' + QString::number(*position);
    const QString extension = u'.' + QFileInfo(file).suffix();
    QString name = stem + extension;
    // QFile::rename never replaces a file: a name taken gets a counter instead.
    QFile moving(file);
    bool done = moving.rename(name);
    // Retries only while the name tried exists; other failures end the loop and are thrown. With
    // "… 3.jpg" taken, "… 3 (2).jpg" is next, up to (999).
    for (int n = 2; !done && n < 1000 && QFile::exists(name); ++n) {
        name = u"%1 (%2)%3"_s.arg(stem).arg(n).arg(extension);
        done = moving.rename(name);
    }
    if (!done)
        throw FileError(moving.errorString());
    return name;
}

} // namespace lumen::MediaProcessor
