#include "Paths.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lumen::Paths {

namespace {

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString support()
{
    // The platform is expected to report a data folder; should it not, fall back to the home folder
    // rather than writing next to wherever the program was started.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return ensured(base + u"/Lumen Publish"_s);
}

QString exports()
{
    return ensured(support() + u"/Exporte"_s);
}

} // namespace lumen::Paths
