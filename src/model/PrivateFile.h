#pragma once

#include <QByteArray>
#include <QString>

namespace lumen {

// Replaces the file at `path` atomically with `bytes`, readable and writable by the user only: a
// crash leaves the old file or the new one, never half of either. False when it could not be written.
bool writePrivateFile(const QString &path, const QByteArray &bytes);

} // namespace lumen
