// The post history at the size a busy agency reaches in a few years: 100,000 entries over 40
// customers, each with three channel outcomes. Measures what the window will wait for:
//   - recording a run's entry, made durable (synced to the disk), as a run does before its request
//     goes out (target < 20 ms);
//   - completing it from the answer;
//   - the newest 200 entries of one customer (what the history opens with) and of all customers;
//   - a search over the text, as one keystroke in the search field asks it (target < 50 ms);
//   - the file's size per entry.
//
//   bench_history [ENTRIES]      (default 100000; the file is made in a temporary folder)
#include "WindowBench.h"

#include "history/HistoryStore.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/WidgetDesktop.h"
#include "ui/history/HistorySheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QStringList words{u"Sommerfest"_s, u"Angebot"_s, u"Brunch"_s, u"Livemusik"_s, u"neu"_s, u"heute"_s,
                        u"Wochenende"_s, u"Rabatt"_s, u"Team"_s, u"Eröffnung"_s, u"#lokal"_s, u"🎉"_s};

HistoryEntry entry(int i, const QList<QUuid> &customers)
{
    HistoryEntry e;
    e.created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + qint64(i) * 600'000, Qt::UTC);
    e.customerId = customers.at(i % customers.size());
    e.customerName = u"Kunde %1"_s.arg(i % customers.size());
    QStringList text;
    for (int w = 0; w < 40; ++w)
        text.append(words.at((i * 7 + w * 3) % words.size()));
    e.caption = text.join(u' ') + u" #nr"_s + QString::number(i);
    e.channels = {Channel::instagram, Channel::tiktok, Channel::x};
    e.postType = PostType::reel;
    e.mediaSource = u"/home/u/Videos/clip-%1.mp4"_s.arg(i);
    e.mediaSize = 48'000'000;
    e.isVideo = true;
    e.exportPath = u"/home/u/.local/share/Lumen Publish/Exporte/clip-%1-9x16.mp4"_s.arg(i);
    e.accessUrl = u"https://cdn.example/%1.mp4"_s.arg(i);
    e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.state = HistoryEntry::State::done;
    e.servicePostId = u"svc-%1"_s.arg(i);
    for (const QString &c : {u"instagram"_s, u"tiktok"_s, u"x"_s})
        e.outcomes.append({c, true, u"https://%1.example/p/%2"_s.arg(c).arg(i), u"%1-%2"_s.arg(c).arg(i), {}});
    return e;
}

double untilSheetPainted(const std::function<void()> &act)
{
    return bench::untilPainted<HistorySheet>(act, 5000);
}

template<typename F> double medianMs(int runs, F &&work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"verlauf.sqlite3"_s);
    QList<QUuid> customers;
    for (int i = 0; i < 40; ++i)
        customers.append(QUuid::createUuid());

    {
        // Filled through the store itself, in memory-backed /dev/shm where a synced commit costs
        // nothing, then copied to the disk where the timings are taken.
        QTemporaryDir fast(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/lumen-bench-XXXXXX"_s : QString());
        const QString filling = fast.filePath(u"verlauf.sqlite3"_s);
        std::fprintf(stderr, "filling %d entries …\n", count);
        {
            HistoryStore fill(filling);
            for (int i = 0; i < count; ++i) {
                if (!fill.record(entry(i, customers))) {
                    std::fprintf(stderr, "could not fill: %s\n", qPrintable(fill.lastError()));
                    return 1;
                }
            }
        }
        if (!QFile::copy(filling, path)) {
            std::fprintf(stderr, "could not copy the filled history\n");
            return 1;
        }
    }

    // Opening is part of the program's start: the file is checked and interrupted runs are marked.
    QElapsedTimer openClock;
    openClock.start();
    std::optional<HistoryStore> opened(std::in_place, path);
    const double openMs = double(openClock.nsecsElapsed()) / 1e6;
    opened.reset();
    HistoryStore store(path);
    const double record = medianMs(50, [&](int i) {
        HistoryEntry e = entry(count + i, customers);
        e.state = HistoryEntry::State::sending;
        e.outcomes.clear();
        if (!store.record(e))
            std::fprintf(stderr, "record failed\n");
    });
    const QList<HistoryEntry> newest = store.entries({std::nullopt, {}, {}, 50, std::nullopt});
    const double complete = medianMs(std::min<int>(50, int(newest.size())), [&](int i) {
        const HistoryEntry &e = newest.at(i);
        if (!store.complete(e.id, HistoryEntry::State::done, u"svc"_s, entry(i, customers).outcomes))
            std::fprintf(stderr, "complete failed\n");
    });
    const double oneCustomer = medianMs(20, [&](int i) {
        HistoryQuery q;
        q.customerId = customers.at(i % customers.size());
        q.limit = 200;
        (void)store.entries(q);
    });
    const double everyone = medianMs(20, [&](int) { (void)store.entries({std::nullopt, {}, {}, 200, std::nullopt}); });
    const QStringList typed{u"s"_s, u"so"_s, u"som"_s, u"somm"_s, u"sommer"_s, u"#nr4711"_s, u"gibtsnicht"_s};
    double search = 0;
    QStringList perWord;
    for (const QString &t : typed) {
        const double ms = medianMs(5, [&](int) {
            HistoryQuery q;
            q.search = t;
            q.limit = 200;
            (void)store.entries(q);
        });
        perWord.append(u"„%1“ %2"_s.arg(t).arg(ms, 0, 'f', 1));
        search = std::max(search, ms);
    }
    const double onePerson = medianMs(5, [&](int) {
        HistoryQuery q;
        q.customerId = customers.first();
        q.search = u"gibtsnicht"_s;
        (void)store.entries(q);
    });
    qint64 bytes = QFileInfo(path).size();
    if (QFileInfo::exists(path + u"-wal"_s))
        bytes += QFileInfo(path + u"-wal"_s).size();

    // The window: "Verlauf …" opened to its first painted sheet, and a search keystroke to the
    // repainted list, with the current customer's entries (the sheet's default) and with all.
    Secrets::install(nullptr);
    WidgetDesktop desktop;
    PublishStore::Services services{&desktop};
    services.history = &store;
    PublishStore composer(services);
    QList<Profile> profiles;
    for (int i = 0; i < 2; ++i) {
        Profile p = Profile::starter().first();
        p.id = customers.at(i);
        p.name = u"Kunde %1"_s.arg(i);
        profiles.append(p);
    }
    composer.setProfiles(profiles);
    composer.setCurrentID(customers.first());
    MainWindow window(composer);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QList<double> opening;
    for (int i = 0; i < 5; ++i) {
        opening.append(untilSheetPainted([&] { composer.setShowHistory(true); }));
        composer.setShowHistory(false);
        QCoreApplication::processEvents();
    }
    std::sort(opening.begin(), opening.end());
    composer.setShowHistory(true);
    QCoreApplication::processEvents();
    auto *sheet = qobject_cast<HistorySheet *>(window.sheets()->current());
    QList<double> keystrokes;
    for (const QString &t : typed) {
        keystrokes.append(untilSheetPainted([&] { sheet->searchField()->setText(t); }));
    }
    std::sort(keystrokes.begin(), keystrokes.end());

    std::printf("history with %d entries (3 outcomes each):\n", count);
    std::printf("  \"Verlauf\" opened to the first painted sheet: median %.1f ms, worst %.1f ms (target < 150 ms)\n",
                opening.at(opening.size() / 2), opening.last());
    std::printf("  search keystroke to the repainted list: median %.1f ms, worst %.1f ms (target < 50 ms)\n",
                keystrokes.at(keystrokes.size() / 2), keystrokes.last());
    std::printf("  opening the history at start (check included): %.1f ms\n", openMs);
    std::printf("  record a run's entry, synced: median %.2f ms (target < 20 ms)\n", record);
    std::printf("  complete it from the answer, synced: median %.2f ms\n", complete);
    std::printf("  newest 200 of one customer: median %.2f ms; of all customers: %.2f ms\n", oneCustomer, everyone);
    std::printf("  search keystroke (200 newest matches, worst of %lld words): median %.2f ms (target < 50 ms); "
                "no match within one customer: %.2f ms\n",
                static_cast<long long>(typed.size()), search, onePerson);
    std::printf("  per word (ms): %s\n", qPrintable(perWord.join(u", "_s)));
    std::printf("  file size %.1f MB, %.0f bytes per entry\n", double(bytes) / 1e6, double(bytes) / count);
    return 0;
}
