#include "Secrets.h"

#include "Paths.h"
#include "PropertyList.h"
#include "platform/CredentialStore.h"

#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumen::Secrets {

namespace {

struct State
{
    std::shared_ptr<CredentialStore> store;
    std::optional<QHash<QString, QString>> cache;
};

State &state()
{
    static State s;
    return s;
}

// Entries of the older file are taken over only where the credential store has none; the file is
// removed once every taken-over entry was handed to the credential store.
void takeOverPropertyList(QHash<QString, QString> &entries, CredentialStore *store)
{
    const QString path = Paths::support() + u"/.secrets.plist"_s;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const auto dictionary = PropertyList::readStringDictionary(file.readAll());
    file.close();
    if (!dictionary)
        return;
    bool handedOver = store != nullptr;
    for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
        if (entries.contains(it.key()))
            continue;
        entries.insert(it.key(), it.value());
        handedOver = handedOver && store->write(it.key(), it.value());
    }
    // Removing the file while the credential store refused an entry would lose that entry for good.
    if (handedOver)
        QFile::remove(path);
}

} // namespace

void install(std::shared_ptr<CredentialStore> store)
{
    state().store = std::move(store);
    state().cache.reset();
}

const QHash<QString, QString> &load()
{
    State &s = state();
    if (s.cache)
        return *s.cache;
    QHash<QString, QString> entries;
    if (s.store) {
        if (auto stored = s.store->readAll())
            entries = std::move(*stored);
    }
    takeOverPropertyList(entries, s.store.get());
    s.cache = std::move(entries);
    return *s.cache;
}

bool set(const QString &value, const QString &key)
{
    QHash<QString, QString> entries = load();
    if (value.isEmpty())
        entries.remove(key);
    else
        entries.insert(key, value);
    State &s = state();
    s.cache = std::move(entries);
    if (!s.store)
        return false;
    // A failed write leaves the value in the cache for the rest of the run.
    if (value.isEmpty())
        return s.store->remove(key);
    return s.store->write(key, value);
}

QString apiKey()
{
    static const QString entry = apiKeyEntry.toString();
    return load().value(entry);
}

QString xApiKey()
{
    static const QString entry = xApiKeyEntry.toString();
    return load().value(entry);
}

QString xApiSecret()
{
    static const QString entry = xApiSecretEntry.toString();
    return load().value(entry);
}

} // namespace lumen::Secrets
