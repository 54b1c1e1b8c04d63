#include "MediaProcessor.h"

#include "model/Paths.h"

#include <QDateTime>
#include <QFile>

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

} // namespace lumen::MediaProcessor
