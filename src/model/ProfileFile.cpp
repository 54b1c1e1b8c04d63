#include "ProfileFile.h"

#include "Paths.h"
#include "PrivateFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumen {

QString ProfileFile::path()
{
    return Paths::support() + u"/kunden.json"_s;
}

std::optional<QList<Profile>> ProfileFile::read()
{
    QFile file(path());
    if (!file.exists())
        return std::nullopt;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const bool failedToOpen = !file.isOpen() || file.error() != QFileDevice::NoError;
    const auto profiles = failedToOpen ? std::nullopt : decodeProfiles(bytes);
    if (!profiles) {
        // An empty file holds nothing that could be lost.
        m_unreadablePending = failedToOpen || !bytes.trimmed().isEmpty();
        return std::nullopt;
    }
    if (profiles->isEmpty())
        return std::nullopt;
    return profiles;
}

bool ProfileFile::setAsideUnreadable()
{
    const QString original = path();
    if (!QFile::exists(original))
        return true;
    QString target = original + u".unlesbar"_s;
    for (int n = 2; QFile::exists(target); ++n)
        target = original + u".unlesbar."_s + QString::number(n);
    return QFile::rename(original, target);
}

bool ProfileFile::write(const QList<Profile> &profiles)
{
    const QByteArray bytes = encodeProfiles(profiles);
    if (bytes.isEmpty())
        return false;
    // Without the copy set aside the write would destroy the customers in the unreadable file.
    if (m_unreadablePending) {
        if (!setAsideUnreadable())
            return false;
        m_unreadablePending = false;
    }
    // The profile keys must not be world-readable.
    return writePrivateFile(path(), bytes);
}

} // namespace lumen
