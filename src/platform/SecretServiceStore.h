#pragma once

#include "CredentialStore.h"

#include <chrono>

namespace lumen {

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret. Items carry
// the attributes service = "Lumen Publish" and account = key, so every item of the program can be
// listed. Each call gives up after `timeout`: a missing, hung or locked service never stalls the
// window, it just reads as empty. A locked collection is not unlocked here, because that would put a
// password prompt in front of the user at an arbitrary moment.
class SecretServiceStore final : public CredentialStore
{
public:
    explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::seconds(1));

    std::optional<QHash<QString, QString>> readAll() override;
    bool write(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace lumen
