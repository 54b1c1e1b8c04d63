#pragma once

#include "platform/CredentialStore.h"

namespace lumen::test {

// A credential store in memory that can be told to fail, for tests of what builds on it.
class MemoryCredentialStore final : public CredentialStore
{
public:
    std::optional<QHash<QString, QString>> readAll() override
    {
        ++reads;
        if (unreadable)
            return std::nullopt;
        return items;
    }
    bool write(const QString &key, const QString &value) override
    {
        if (refuseWrites)
            return false;
        items.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override
    {
        items.remove(key);
        return true;
    }

    QHash<QString, QString> items;
    bool unreadable = false;
    bool refuseWrites = false;
    int reads = 0;
};

} // namespace lumen::test
