// From the confirmation to the start of the upload for a 1080p30 video with sound: with the
// composition settled long enough for the export made ahead of "Posten" (target under 0.5 s), right
// after loading (no worse than exporting at "Posten"), halfway through the background export (the run
// waits for the rest), and with the preparation switched off (the
// export at "Posten" as it always was). The stand-in posting service runs on a thread of its own.
//
//   bench_ahead [SECONDS]      (length of the generated source, default 30)
#include "ServiceOnThread.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "app/AheadExport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Seconds from "Posten" to the status line's "Wird hochgeladen …", and whether the run went through.
std::pair<double, bool> untilUpload(PublishStore &store, bench::ServiceOnThread &service)
{
    service.expectOnePost();
    QElapsedTimer clock;
    double seconds = -1;
    QObject context;
    QObject::connect(&store, &PublishStore::statusChanged, &context, [&] {
        if (seconds < 0 && store.status() == u"Wird hochgeladen …"_s)
            seconds = double(clock.nsecsElapsed()) / 1e9;
    });
    QEventLoop loop;
    QObject::connect(&store, &PublishStore::busyChanged, &loop, [&] {
        if (!store.busy())
            loop.quit();
    });
    clock.start();
    store.publish();
    loop.exec();
    return {seconds, !store.lastResults().isEmpty() && store.lastResults().first().ok};
}

} // namespace

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", folders.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
    QGuiApplication app(argc, argv);

    const QString source = folders.filePath(u"source-1080p.mp4"_s);
    std::fprintf(stderr, "making a %d s 1080p30 source …\n", seconds);
    if (QProcess::execute(u"ffmpeg"_s,
                          {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"testsrc2=size=1920x1080:rate=30:duration=%1"_s.arg(seconds), u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"sine=frequency=440:duration=%1"_s.arg(seconds), u"-c:v"_s, u"libx264"_s, u"-preset"_s,
                           u"veryfast"_s, u"-g"_s, u"30"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s,
                           u"-shortest"_s, source}) != 0)
        return 1;

    auto credentials = std::make_shared<test::MemoryCredentialStore>();
    credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
    Secrets::install(credentials);
    bench::ServiceOnThread service;

    test::RecordingDesktop desktop;
    QNetworkAccessManager network;
    PublishStore::Services services;
    services.desktop = &desktop;
    services.network = &network;
    services.addresses.apiRoot = service.apiRoot();
    PublishStore store(services);
    store.setChannels({Channel::instagram});
    store.setPostType(PostType::reel);
    store.setCaption(u"Sommerfest am Freitag! 🎉 #fest"_s);

    const auto loadFresh = [&](QPointF focus) {
        store.setMedia(std::nullopt);
        store.load(QUrl::fromLocalFile(source));
        for (int i = 0; i < 200 && !store.media(); ++i)
            settle(50);
        // Another focus each time: another file, never one a run took before.
        store.setFocus(focus);
    };
    bool ok = true;

    // Settled: the background export has finished before "Posten".
    loadFresh({0.3, 0.5});
    QElapsedTimer preparing;
    preparing.start();
    while (store.aheadExport().state() != AheadExport::State::ready && preparing.elapsed() < 600000)
        settle(100);
    const double prepared = double(preparing.elapsed()) / 1000 - AheadExport::settleMs / 1000.0;
    const auto [settled, settledOk] = untilUpload(store, service);
    ok = ok && settledOk;
    std::printf("settled for %.0f s (prepared in the background in about %.1f s): Posten to the upload %.3f s "
                "(target < 0.5 s)\n",
                prepared + AheadExport::settleMs / 1000.0, prepared, settled);

    // Halfway: "Posten" while the background export is half done; the run takes it over and waits
    // for the rest instead of exporting from the start.
    loadFresh({0.4, 0.5});
    while (!(store.aheadExport().state() == AheadExport::State::preparing && store.aheadExport().progress() >= 0.5) &&
           preparing.elapsed() < 1200000)
        settle(20);
    const auto [halfway, halfwayOk] = untilUpload(store, service);
    ok = ok && halfwayOk;
    std::printf("halfway through the background export: Posten to the upload %.2f s\n", halfway);

    // Unsettled: "Posten" right after loading, before anything was prepared.
    loadFresh({0.6, 0.5});
    const auto [unsettled, unsettledOk] = untilUpload(store, service);
    ok = ok && unsettledOk;
    // Off: today's export at "Posten".
    store.aheadExport().setEnabled(false);
    loadFresh({0.7, 0.5});
    const auto [off, offOk] = untilUpload(store, service);
    ok = ok && offOk;
    std::printf("not settled: Posten to the upload %.2f s; preparation off: %.2f s (%+.1f %%, target: no worse)\n",
                unsettled, off, (unsettled / off - 1) * 100);

    return ok ? 0 : 1;
}
