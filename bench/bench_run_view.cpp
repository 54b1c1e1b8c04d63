// What a publishing run costs the window: the main thread's busy time while a 1080p video is exported
// and uploaded with the window open, once with only the column on screen and once with the preview
// sheet open over it. The export and the upload run on other threads; everything the main thread does
// meanwhile is drawing progress, and that should stay small (target: under 5 % of one core).
//
// The stand-in posting service runs on a thread of its own, so its work is not counted as the view's.
//
//   bench_run_view [SECONDS]      (length of the generated 1080p30 source, default 10)
#include "ServiceOnThread.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

#include <cstdio>
#include <memory>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

double mainThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase
{
    double wall = 0;
    double cpu = 0;
    [[nodiscard]] double percent() const { return wall > 0 ? cpu / wall * 100 : 0; }
};

struct Measured
{
    Phase exporting;
    Phase uploading;
    int progressSignals = 0;
    bool ok = false;
};

// One run of the composed post through the whole flow; the main thread's CPU time is read whenever the
// status line names the next step.
Measured measureRun(PublishStore &store, bench::ServiceOnThread &service)
{
    service.expectOnePost();

    Measured m;
    QElapsedTimer wall;
    double cpuMark = 0;
    qint64 wallMark = 0;
    int step = 0; // 0 export, 1 upload, 2 after
    const auto close = [&](Phase &phase) {
        phase.cpu = mainThreadCpuSeconds() - cpuMark;
        phase.wall = double(wall.nsecsElapsed() - wallMark) / 1e9;
        cpuMark = mainThreadCpuSeconds();
        wallMark = wall.nsecsElapsed();
    };
    QObject context;
    QObject::connect(&store, &PublishStore::publishProgressChanged, &context, [&] { ++m.progressSignals; });
    QObject::connect(&store, &PublishStore::statusChanged, &context, [&] {
        if (step == 0 && store.status() == u"Wird hochgeladen …"_s) {
            close(m.exporting);
            step = 1;
        } else if (step == 1 && store.status() != u"Wird hochgeladen …"_s) {
            close(m.uploading);
            step = 2;
        }
    });
    QEventLoop loop;
    QObject::connect(&store, &PublishStore::busyChanged, &loop, [&] {
        if (!store.busy())
            loop.quit();
    });
    wall.start();
    cpuMark = mainThreadCpuSeconds();
    store.publish();
    loop.exec();
    m.ok = step == 2 && !store.lastResults().isEmpty() && store.lastResults().first().ok;
    if (!m.ok)
        std::fprintf(stderr, "the run did not go through: %s\n", qPrintable(store.status()));
    return m;
}

void print(const char *what, const Measured &m)
{
    std::printf("%s: export %.1f s, main thread busy %.2f %% of one core; upload %.2f s, main thread busy "
                "%.2f %%; %d progress updates reached the store (%.0f per second) (target < 5 %%)\n",
                what, m.exporting.wall, m.exporting.percent(), m.uploading.wall, m.uploading.percent(),
                m.progressSignals, m.progressSignals / (m.exporting.wall + m.uploading.wall));
}

} // namespace

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", folders.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
    // The particles pause; what is measured is what progress costs, not the idle animation.
    qputenv("LUMEN_REDUCE_MOTION", "1");
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();

    const QString source = folders.filePath(u"source-1080p.mp4"_s);
    std::fprintf(stderr, "making a %d s 1080p30 source …\n", seconds);
    const int made = QProcess::execute(
        u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc2=size=1920x1080:rate=30:duration=%1"_s.arg(seconds), u"-f"_s, u"lavfi"_s,
                      u"-i"_s, u"sine=frequency=440:duration=%1"_s.arg(seconds), u"-c:v"_s, u"libx264"_s,
                      u"-preset"_s, u"veryfast"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s,
                      u"-shortest"_s, source});
    if (made != 0) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }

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
    store.setPostType(PostType::post);
    store.setRatio(Ratio::portrait);
    store.setCaption(u"Sommerfest am Freitag! 🎉 #fest"_s);
    store.setConnected(QSet<QString>{u"instagram"_s});

    MainWindow window(store);
    window.resize(560, 900);
    window.show();
    window.activateWindow();
    store.load(QUrl::fromLocalFile(source));
    for (int i = 0; i < 200 && !store.media(); ++i)
        settle(50);
    if (!store.media()) {
        std::fprintf(stderr, "the source did not load: %s\n", qPrintable(store.status()));
        return 1;
    }
    settle(500);

    const Measured column = measureRun(store, service);
    store.setShowResults(false);
    print("window open", column);
    settle(300);
    store.setShowPreview(true);
    settle(300);
    const Measured preview = measureRun(store, service);
    print("window open, preview sheet open", preview);

    return column.ok && preview.ok ? 0 : 1;
}
