// The window's costs a user feels:
//   1. cold start of lumen-publish to its first painted window, with 200 customers in the customer
//      file (its own process each run; the median of RUNS);
//   2. the CPU an idle, visible, active window uses (the publish button's particles rising);
//   3. the same window in the background: the CPU it uses and how many timers fire (should be none).
//
//   bench_window LUMEN_PUBLISH [RUNS]      (RUNS default 10; LUMEN_BENCH_TIMERS=1 names every timer that
//   fires)
#include "ProcessRun.h"
#include "model/Profile.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/WidgetDesktop.h"
#include "ui/launch/SingleInstance.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the timer events delivered to any object while it is installed.
class TimerCounter final : public QObject
{
public:
    int count = 0;
    QObject *ignored = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && watched != ignored) {
            ++count;
            if (qEnvironmentVariableIsSet("LUMEN_BENCH_TIMERS"))
                std::fprintf(stderr, "timer: %s %s\n", watched->metaObject()->className(),
                             qPrintable(watched->objectName()));
        }
        return false;
    }
};

struct Idle
{
    double cpuPercent = 0;
    int timers = 0;
};

Idle idleFor(int milliseconds)
{
    TimerCounter counter;
    QEventLoop loop;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
    counter.ignored = &stop;
    qApp->installEventFilter(&counter);
    const double before = cpuSeconds();
    stop.start(milliseconds);
    loop.exec();
    const double used = cpuSeconds() - before;
    qApp->removeEventFilter(&counter);
    return {used / (milliseconds / 1000.0) * 100.0, counter.count};
}

void coldStart(const QString &binary, int runs)
{
    // A running instance would take every start over and make each one a mere hand-over.
    if (QDBusConnection::sessionBus().isConnected()
        && QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(SingleInstance::busName))) {
        std::fprintf(stderr, "Lumen Publish is running in this session; quit it to measure cold starts\n");
        return;
    }
    QTemporaryDir home;
    const QString data = home.path() + u"/data"_s;
    QDir().mkpath(data + u"/Lumen Publish"_s);
    QList<Profile> customers;
    for (int i = 0; i < 200; ++i) {
        Profile p = Profile::starter().first();
        p.id = QUuid::createUuid();
        p.name = u"Kunde %1"_s.arg(i + 1, 3, 10, QChar(u'0'));
        p.caption = u"Neue Woche, neue Angebote. #lokal #kunde%1"_s.arg(i);
        customers.append(p);
    }
    QFile file(data + u"/Lumen Publish/kunden.json"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeProfiles(customers)) < 0) {
        std::fprintf(stderr, "could not write the customer file\n");
        return;
    }
    file.close();
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toLocal8Bit());
    qputenv("LUMEN_QUIT_AFTER_FIRST_PAINT", "1");
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const bench::Run run = bench::runProcess({binary});
        if (!run.ok) {
            std::fprintf(stderr, "lumen-publish did not start and quit cleanly\n");
            return;
        }
        times.append(run.seconds);
    }
    qunsetenv("LUMEN_QUIT_AFTER_FIRST_PAINT");
    std::sort(times.begin(), times.end());
    std::printf("cold start to first painted window (200 customers): median %.0f ms, best %.0f ms, "
                "worst %.0f ms over %d runs (target < 500 ms)\n",
                times.at(times.size() / 2) * 1000, times.first() * 1000, times.last() * 1000, runs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window LUMEN_PUBLISH [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString binary = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    coldStart(binary, runs);

    QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", folders.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
    qputenv("LUMEN_REDUCE_MOTION", "0");
    QApplication app(argc, argv);
    Theme::apply(app);
    Secrets::install(nullptr);
    WidgetDesktop desktop;
    PublishStore store({&desktop, nullptr, ServiceAddresses::defaults()});
    MainWindow window(store);
    window.show();
    window.activateWindow();
    idleFor(500); // settle: first layout and paint
    const Idle active = idleFor(10000);
    std::printf("idle visible window, active, at the top: %.2f %% of one core, %d timer events in 10 s "
                "(target < 3 %%)\n",
                active.cpuPercent, active.timers);

    // Scrolled down to the publish button: its dots are on screen and repaint what lies under them.
    QScrollBar *scroll = window.mainView()->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    idleFor(500);
    const Idle bottom = idleFor(10000);
    std::printf("idle visible window, active, scrolled to the publish button: %.2f %% of one core, %d timer "
                "events in 10 s (target < 3 %%)\n",
                bottom.cpuPercent, bottom.timers);

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    idleFor(500);
    const Idle background = idleFor(10000);
    std::printf("window in the background: %.2f %% of one core, %d timer events in 10 s (target 0)%s\n",
                background.cpuPercent, background.timers, window.isActiveWindow() ? " [still active!]" : "");
    return 0;
}
