#include "StartWindow.h"

#include "WidgetDesktop.h"
#include "model/PublishStore.h"
#include "model/Secrets.h"
#include "platform/SecretServiceStore.h"

#include <QApplication>
#include <QNetworkAccessManager>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumen Publish"));
    QApplication::setApplicationName(QStringLiteral("Lumen Publish"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setDesktopFileName(QStringLiteral("studio.brightfin.LumenPublish"));

    lumen::Secrets::install(std::make_shared<lumen::SecretServiceStore>());
    lumen::WidgetDesktop desktop;
    QNetworkAccessManager network;

    lumen::PublishStore store({&desktop, &network, lumen::ServiceAddresses::fromUserDefaults()});
    lumen::StartWindow window(store);
    desktop.setWindow(&window);
    window.show();
    return app.exec();
}
