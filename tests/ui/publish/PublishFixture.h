/*
 * Builds a PublishStore that tests can drive without a real desktop or keyring, and supplies
 * sample media for it. The constructor fills the in-memory credentials, installs them, and then
 * creates the store with pointers to the fixture's own desktop and network manager.
 */
#pragma once

#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QNetworkAccessManager>

#include <memory>

namespace lumen::test {

// A store with a recording desktop, an API key and the X app's credentials, so only the composed post
// decides the notes.
struct PublishFixture
{
    // The store gets raw pointers to desktop and network. Members are destroyed in reverse order,
    // so store has to stay declared after both.
    RecordingDesktop desktop;
    QNetworkAccessManager network;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<PublishStore> store;

    PublishFixture()
    {
        credentials->items.insert(Secrets::apiKeyEntry.toString(), QStringLiteral("KEY"));
        credentials->items.insert(Secrets::xApiKeyEntry.toString(), QStringLiteral("XKEY"));
        credentials->items.insert(Secrets::xApiSecretEntry.toString(), QStringLiteral("XSECRET"));
        // Installed before the store is created, so a lookup during its construction would already
        // find the keys.
        Secrets::install(credentials);
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        store = std::make_unique<PublishStore>(services);
    }

    static MediaItem medium(MediaItem::Kind kind)
    {
        // The size is an upright 9:16. A video lasts 10 s, and a picture has the duration 0.
        return MediaItem{QUrl::fromLocalFile(QStringLiteral("/tmp/medium")),
                         kind,
                         {},
                         {1080, 1920},
                         kind == MediaItem::Kind::video ? 10.0 : 0.0};
    }
};

} // namespace lumen::test
