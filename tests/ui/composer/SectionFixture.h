#pragma once

#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QLabel>

#include <memory>

namespace lumen::test {

// A real store over a recording desktop and a credential store in memory, fresh for every test.
struct SectionFixture
{
    RecordingDesktop desktop;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<PublishStore> store;

    explicit SectionFixture(const QString &apiKey = QString())
    {
        resetUserState();
        if (!apiKey.isEmpty())
            credentials->items.insert(Secrets::apiKeyEntry.toString(), apiKey);
        Secrets::install(credentials);
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
    }
};

// The colour a label is drawn in.
inline QColor textColor(const QWidget *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace lumen::test
