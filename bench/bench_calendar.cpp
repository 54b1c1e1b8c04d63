// The calendar at the size of a busy agency's month: 2,000 planned and sent posts a month over eight
// customers, recorded in a real history. Measures, each to the repainted window and as the median
// over the runs:
//   - showing a month of them (the history read for the span, the cards laid out, the month painted;
//     target < 50 ms), and painting that month again alone;
//   - stepping to the next or the previous week (target < 30 ms).
//
//   bench_calendar [RUNS]      (default 40; the history is made in a temporary folder)
#include "WindowBench.h"

#include "app/CalendarFeed.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Secrets.h"
#include "platform/CredentialStore.h"
#include "ui/calendar/CalendarPage.h"
#include "ui/calendar/MonthView.h"
#include "ui/calendar/WeekView.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir folders;
    bench::isolate(folders);
    QApplication app(argc, argv);
    Theme::apply(app);
    Secrets::install(std::make_shared<bench::NoKeys>());
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;

    HistoryStore history(folders.filePath(u"verlauf.sqlite3"_s));
    PublishStore::Services services;
    services.clock = [] { return now; };
    services.history = &history;
    PublishStore store(services);
    for (int i = 0; i < 8; ++i)
        store.addProfile(u"Kunde %1"_s.arg(i + 1), QString());

    // November, December and January, 2,000 posts each, between 7:00 and 21:00.
    std::fprintf(stderr, "recording 6,000 posts …\n");
    const QList<Channel> channels{Channel::instagram, Channel::facebook, Channel::x};
    for (int month = 0; month < 3; ++month) {
        const QDate first = QDate(2026, 11, 1).addMonths(month);
        for (int i = 0; i < 2000; ++i) {
            const Profile &customer = store.profiles().at(i % 8);
            HistoryEntry e;
            const QDateTime when(first.addDays(i % first.daysInMonth()), QTime(7 + (i * 7) % 14, (i * 13) % 60),
                                 Qt::LocalTime);
            e.created = when > now ? now : when.toUTC();
            if (when > now)
                e.schedule = when.toUTC();
            e.customerId = customer.id;
            e.customerName = customer.name;
            e.caption = u"Beitrag %1 – Wochenmarkt, Brunch und Livemusik am Wochenende"_s.arg(i);
            e.channels = channels;
            e.state = HistoryEntry::State::done;
            e.servicePostId = u"svc-%1-%2"_s.arg(month).arg(i);
            e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            for (Channel c : channels)
                e.outcomes.append({rawValue(c), true, {}, {}, {}});
            if (!history.record(e)) {
                std::fprintf(stderr, "could not record: %s\n", qPrintable(history.lastError()));
                return 1;
            }
        }
    }

    MainWindow window(store);
    window.resize(1100, 900);
    window.show();
    window.showCalendar();
    CalendarPage *page = window.calendar();
    bench::settle();

    // A month shown: from the history's span to the painted window.
    page->setMode(CalendarPage::Mode::month);
    page->showDay(QDate(2026, 12, 15));
    bench::settle();
    std::printf("month of December: %lld cards shown, %lld posts in its grid\n",
                qlonglong(page->monthView()->cards().size()), qlonglong(page->monthView()->posts().size()));
    QList<double> months;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        page->showDay(i % 2 ? QDate(2026, 12, 15) : QDate(2026, 11, 15));
        window.repaint();
        months.append(double(t.nsecsElapsed()) / 1e6);
        bench::settle();
    }
    bench::report("month with ~2,000 posts shown and painted", months, "< 50 ms");

    // Of that, the history's part: the shown span's entries read with their outcomes.
    QList<std::pair<QDateTime, QDateTime>> spans;
    for (const QDate day : {QDate(2026, 11, 15), QDate(2026, 12, 15)}) {
        page->showDay(day);
        spans.append({page->feed().from(), page->feed().to()});
    }
    QList<double> reads;
    for (int i = 0; i < runs; ++i) {
        const auto &[from, to] = spans.at(i % 2);
        QElapsedTimer t;
        t.start();
        const QList<HistoryEntry> read = history.entriesBetween(from, to);
        reads.append(double(t.nsecsElapsed()) / 1e6);
        if (read.isEmpty())
            return 1;
    }
    bench::report("of that, the month's entries read", reads, "");

    page->showDay(QDate(2026, 12, 15));
    bench::settle();
    QList<double> paints;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        page->monthView()->repaint();
        paints.append(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("month painted again", paints, "");

    // Weeks: forward and back through December, each week about 470 posts.
    page->setMode(CalendarPage::Mode::week);
    page->showDay(QDate(2026, 12, 7));
    bench::settle();
    QList<double> weeks;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        page->step((i / 2) % 2 ? -1 : 1);
        window.repaint();
        weeks.append(double(t.nsecsElapsed()) / 1e6);
        bench::settle();
    }
    std::printf("a week: %lld cards\n", qlonglong(page->weekView()->cards().size()));
    bench::report("week switched and painted", weeks, "< 30 ms");
    return 0;
}
