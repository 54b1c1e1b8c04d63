#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace lumen {

class CredentialStore;

// The program's small secret store over the platform's credential store, with a process-wide
// in-memory copy that is filled on first use and never re-read during a run. Main thread only.
namespace Secrets {

// The entry that holds the posting service's API key.
inline constexpr QStringView apiKeyEntry = u"ayrshare.key";
// The entries of the account's own X app, which the posting service needs for every post on X.
inline constexpr QStringView xApiKeyEntry = u"x.apiKey";
inline constexpr QStringView xApiSecretEntry = u"x.apiSecret";

// Chooses the credential store and forgets the in-memory copy. Called once at start (and by tests).
void install(std::shared_ptr<CredentialStore> store);

// Every entry, loading it on the first call from the credential store and from an older
// ".secrets.plist", whose entries are taken over and the file removed.
[[nodiscard]] const QHash<QString, QString> &load();

// Stores `value` under `key`, or removes the entry when `value` is empty. No trimming here.
// False when the credential store did not take the change; the value then lasts only for this run.
bool set(const QString &value, const QString &key);

// The API key; empty when none is stored.
[[nodiscard]] QString apiKey();
// The X app's key and secret; empty when none is stored.
[[nodiscard]] QString xApiKey();
[[nodiscard]] QString xApiSecret();

} // namespace Secrets
} // namespace lumen
