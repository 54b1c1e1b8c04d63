#pragma once

#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/window/MainWindow.h"

#include <QNetworkAccessManager>

#include <memory>

namespace lumen::test {

// The real window over a real store, with a recording desktop and the stand-in posting service.
struct WindowFixture
{
    // Members are destroyed from the bottom up: the window goes before its store, and the store
    // before the desktop and network it points to. Reordering them would break that.
    RecordingDesktop desktop;
    QNetworkAccessManager network;
    FakePostingService service;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<PublishStore> store;
    std::unique_ptr<MainWindow> window;

    explicit WindowFixture(const QString &apiKey = QString(), const QUrl &website = QUrl())
    {
        if (!apiKey.isEmpty())
            credentials->items.insert(Secrets::apiKeyEntry.toString(), apiKey);
        Secrets::install(credentials);
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service.apiRoot();
        if (website.isValid())
            services.addresses.brandWebsite = website;
        store = std::make_unique<PublishStore>(services);
        window = std::make_unique<MainWindow>(*store);
    }

    // Number of connection checks the service has seen.
    [[nodiscard]] int connectionChecks() const
    {
        int count = 0;
        for (const auto &request : service.requests)
            count += request.path.endsWith(u"/user") ? 1 : 0;
        return count;
    }
};

} // namespace lumen::test
