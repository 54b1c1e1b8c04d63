#pragma once

#include <QUrl>

namespace lumen {

// Where the outside services live. Read from the user defaults at start, so a developer can point the
// program at a staging server; tests point them at a local one.
struct ServiceAddresses
{
    QUrl apiRoot;
    QUrl dashboard;
    QUrl whatsAppWeb;
    QUrl indeedEmployers;
    QUrl brandWebsite;

    [[nodiscard]] static ServiceAddresses defaults();
    [[nodiscard]] static ServiceAddresses fromUserDefaults();
};

} // namespace lumen
