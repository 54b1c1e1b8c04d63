#include "WidgetDesktop.h"
#include "model/PublishStore.h"
#include "model/Secrets.h"
#include "platform/SecretServiceStore.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/motion/Artwork.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QNetworkAccessManager>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumen Publish"));
    QApplication::setApplicationName(QStringLiteral("Lumen Publish"));
    QApplication::setApplicationVersion(QString::fromLatin1(LUMEN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("studio.brightfin.LumenPublish"));
    QApplication::setWindowIcon(lumen::Artwork::applicationIcon());
    lumen::Theme::apply(app);
    lumen::controls::installAccessibility();

    lumen::Secrets::install(std::make_shared<lumen::SecretServiceStore>());
    lumen::WidgetDesktop desktop;
    QNetworkAccessManager network;

    // The one store of the process; every view gets this one.
    lumen::PublishStore store({&desktop, &network, lumen::ServiceAddresses::fromUserDefaults()});
    lumen::MainWindow window(store);
    desktop.setWindow(&window);
    // Quitting by any path ends open sheets first and is never held up.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.mainView()->dismissSheets(); });
    if (qEnvironmentVariableIntValue("LUMEN_QUIT_AFTER_FIRST_PAINT") == 1)
        window.quitAfterFirstPaint();
    window.show();
    return app.exec();
}
