#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace lumen {

// The per-user store for secrets behind the program's secret entries: one item per key.
// Implementations must answer or fail promptly; the caller treats every failure as "nothing stored".
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // Every item of this application; nothing when the store cannot be read.
    [[nodiscard]] virtual std::optional<QHash<QString, QString>> readAll() = 0;
    [[nodiscard]] virtual bool write(const QString &key, const QString &value) = 0;
    [[nodiscard]] virtual bool remove(const QString &key) = 0;
};

} // namespace lumen
