#pragma once

#include "model/Secrets.h"
#include "model/TeamDatabase.h"
#include "platform/CredentialStore.h"

namespace lumen::tool {

// The credentials of a lumen-tool run: the API key from LUMEN_API_KEY, the X app's from
// LUMEN_X_API_KEY and LUMEN_X_API_SECRET and the team database's password from LUMEN_TEAM_PASSWORD,
// as the store reads them through Secrets. Never the desktop's
// credential store: a script's key stays the script's, and the tool never asks to unlock a keyring.
//
// Each entry is there even when its variable is empty, so an older secrets file in the application
// folder cannot fill it in; writes are refused, so that file is not taken over and removed either.
class EnvironmentCredentials final : public CredentialStore
{
public:
    std::optional<QHash<QString, QString>> readAll() override
    {
        return QHash<QString, QString>{
            {Secrets::apiKeyEntry.toString(), qEnvironmentVariable("LUMEN_API_KEY")},
            {Secrets::xApiKeyEntry.toString(), qEnvironmentVariable("LUMEN_X_API_KEY")},
            {Secrets::xApiSecretEntry.toString(), qEnvironmentVariable("LUMEN_X_API_SECRET")},
            {TeamDatabase::passwordEntry.toString(), qEnvironmentVariable("LUMEN_TEAM_PASSWORD")},
        };
    }
    bool write(const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
};

} // namespace lumen::tool
