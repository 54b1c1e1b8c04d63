// From "Posten" to the posting request for a settled carousel of ten 12-megapixel photos on loopback
// (target under 1 s): every picture was prepared in the background before, so the run only uploads
// the ten exports to the stand-in service (on a thread of its own) and sends the one request.
//
//   bench_carousel_post [COUNT]   (how many photos, default 10)
#include "ServiceOnThread.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/AheadExport.h"
#include "app/PublishStore.h"
#include "media/ExportInputs.h"
#include "model/Secrets.h"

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

// Waits by running a local event loop rather than sleeping, so timers, queued calls and signals
// for the main thread still get through while the store loads and prepares in the background.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Looks up each picture's export by the digest of its current inputs; an entry without inputs
// counts as not prepared. An empty list would pass as prepared, so the caller checks the number of
// media first.
bool allPrepared(const PublishStore &store)
{
    const QList<std::optional<ExportInputs>> inputs = store.allExportInputs();
    return std::all_of(inputs.cbegin(), inputs.cend(), [&](const std::optional<ExportInputs> &in) {
        return in && store.aheadExport().readyFor(in->digest());
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // The count is held between 1 and 35: "50" gives 35, and text that is no number gives 1, as
    // atoi returns 0 for it.
    const int count = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 35) : 10;
    // The platform is chosen when QGuiApplication is constructed, so this has to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", folders.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
    QGuiApplication app(argc, argv);

    std::fprintf(stderr, "making %d 12-megapixel photos …\n", count);
    QList<QUrl> photos;
    for (int n = 1; n <= count; ++n) {
        const QString photo = folders.filePath(u"photo-%1.jpg"_s.arg(n));
        // Detail and noise throughout, so the JPEGs are as heavy as a camera's.
        if (QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                            u"testsrc2=size=4000x3000:rate=1,noise=alls=%1:allf=t"_s.arg(20 + n),
                                            u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"3"_s, photo}) != 0)
            return 1;
        photos.append(QUrl::fromLocalFile(photo));
    }

    auto credentials = std::make_shared<test::MemoryCredentialStore>();
    credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
    Secrets::install(credentials);
    // Declared before the store and so destroyed after it: the service is still there while the
    // store is torn down.
    bench::ServiceOnThread service;

    test::RecordingDesktop desktop;
    QNetworkAccessManager network;
    PublishStore::Services services;
    // The store is handed plain pointers to these locals, which are declared before it and
    // therefore outlive it.
    services.desktop = &desktop;
    services.network = &network;
    services.addresses.apiRoot = service.apiRoot();
    PublishStore store(services);
    store.setChannels({Channel::instagram, Channel::threads});
    store.setPostType(PostType::post);
    store.setRatio(Ratio::feed);
    store.setCaption(u"Wochenmarkt am Samstag 🍓 #markt"_s);
    store.load(photos);

    QElapsedTimer preparing;
    preparing.start();
    // The wait ends after ten minutes even if some picture is not prepared; the post then starts
    // with what there is.
    while (!(store.mediaList().size() == count && allPrepared(store)) && preparing.elapsed() < 600000)
        settle(100);
    const double prepared = double(preparing.elapsed()) / 1000;

    // Returns once the answers are queued on the service's thread, so they are in place before the
    // first request.
    service.expectCarousel();
    QElapsedTimer clock;
    // -1 means the status has not been seen yet. Only its first appearance is timed, and a run
    // that never reaches it prints -1.000.
    double untilRequest = -1;
    QObject context;
    QObject::connect(&store, &PublishStore::statusChanged, &context, [&] {
        if (untilRequest < 0 && store.status() == u"Wird gepostet …"_s)
            untilRequest = double(clock.nsecsElapsed()) / 1e9;
        if (qEnvironmentVariableIsSet("LUMEN_BENCH_STEPS"))
            std::fprintf(stderr, "%8.3f s  %s\n", double(clock.nsecsElapsed()) / 1e9, qPrintable(store.status()));
    });
    QEventLoop loop;
    // The signal can also announce the start of the run, so the loop is left only once the store
    // is no longer busy.
    QObject::connect(&store, &PublishStore::busyChanged, &loop, [&] {
        if (!store.busy())
            loop.quit();
    });
    clock.start();
    store.publish();
    loop.exec();
    const bool ok = !store.lastResults().isEmpty() && store.lastResults().first().ok;
    std::printf("%d photos, loaded and prepared in the background in %.1f s: Posten to the posting request "
                "%.3f s (target < 1 s)%s\n",
                count, prepared, untilRequest, ok ? "" : " — the run failed");
    return ok ? 0 : 1;
}
