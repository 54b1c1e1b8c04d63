#include "WidgetDesktop.h"
#include "history/HistoryStore.h"
#include "app/HistoryPlace.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "platform/PowerSource.h"
#include "platform/SecretServiceStore.h"
#include "app/AheadExport.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/launch/CommandLine.h"
#include "ui/launch/FileArguments.h"
#include "ui/launch/FileOpener.h"
#include "ui/launch/SingleInstance.h"
#include "ui/motion/Artwork.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Lumen Publish"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumen Publish"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(LUMEN_VERSION));
    // --help and --version answer without a display, as a command-line program does.
    if (lumen::CommandLine::hasOptions(argc, argv)) {
        const QCoreApplication probe(argc, argv);
        (void)lumen::CommandLine::filesToOpen(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("studio.brightfin.LumenPublish"));
    const QList<QUrl> files = lumen::CommandLine::filesToOpen(QApplication::arguments());
    // Said here for the terminal; the window says it too when nothing can be opened.
    for (const QString &problem : lumen::FileArguments::choose(files).problems)
        std::fprintf(stderr, "lumen-publish: %s\n", qUtf8Printable(problem));

    // Before any store exists: a second start hands its files to the first and ends.
    lumen::SingleInstance instance;
    switch (instance.claim(files)) {
    case lumen::SingleInstance::Role::primary:
        break;
    case lumen::SingleInstance::Role::handedOver:
        return 0;
    case lumen::SingleInstance::Role::refused:
        std::fprintf(stderr, "lumen-publish: %s\n", qUtf8Printable(instance.error()));
        return 1;
    }

    QApplication::setWindowIcon(lumen::Artwork::applicationIcon());
    lumen::Theme::apply(app);
    lumen::controls::installAccessibility();

    lumen::Secrets::install(std::make_shared<lumen::SecretServiceStore>());
    lumen::WidgetDesktop desktop;
    QNetworkAccessManager network;

    // Every run is recorded here before it goes out; opening it marks the runs a crash interrupted.
    lumen::HistoryPlace history;

    // The one store of the process; every view gets this one.
    lumen::PublishStore::Services services{&desktop, &network, lumen::ServiceAddresses::fromUserDefaults()};
    services.history = &history.current();
    lumen::PublishStore store(services);
    // On battery the export waits for "Posten".
    lumen::PowerSource power;
    QObject::connect(&power, &lumen::PowerSource::changed, &store,
                     [&] { store.aheadExport().setOnBattery(power.onBattery()); });
    store.announceHistory();
    // A team's shared history: what colleagues send and change shows here as it is committed, and a
    // server that went away is looked for again; changed settings switch it.
    history.attach(store);
    lumen::MainWindow window(store);
    desktop.setWindow(&window);
    // Quitting by any path ends open sheets first and is never held up.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window, &store] {
        window.mainView()->dismissSheets();
        store.keepDraft(); // nothing typed is lost by quitting
    });
    if (qEnvironmentVariableIntValue("LUMEN_QUIT_AFTER_FIRST_PAINT") == 1)
        window.quitAfterFirstPaint();
    lumen::FileOpener opener(store, window);
    QObject::connect(&instance, &lumen::SingleInstance::activationRequested, &opener,
                     &lumen::FileOpener::activate);
    window.show();
    // Once the window is up, as a file dropped on it would be.
    QTimer::singleShot(0, &opener, [&opener, files] { opener.open(files); });
    return app.exec();
}
