// A team's shared history on a real PostgreSQL server on loopback (TLS, password login), at the size
// of an agency after a few years: 100,000 entries sent by 20 managers for 40 customers, three channel
// outcomes each. Measures:
//   - recording a run's entry, committed on the server, as a run does before its request goes out
//     (target < 20 ms);
//   - "Verlauf" opened to its first painted sheet (target < 150 ms);
//   - another manager's window showing a new post: from recording it here to the other window's
//     history repainted, through the server's notification (target < 1 s).
//
//   scripts/test-postgres.sh build/bench/bench_team [ENTRIES]
// (the script starts a throwaway server and says where it is in LUMEN_TEST_PG_*).
#include "WindowBench.h"

#include "app/HistoryPlace.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "history/TeamConnection.h"
#include "history/TeamNotifications.h"
#include "model/Secrets.h"
#include "ui/history/HistoryRow.h"
#include "ui/history/HistorySheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

TeamDatabase serverOf(const QString &database)
{
    TeamDatabase team;
    team.host = u"localhost"_s; // the name in the test server's certificate
    team.port = qEnvironmentVariableIntValue("LUMEN_TEST_PG_PORT");
    team.user = qEnvironmentVariable("LUMEN_TEST_PG_USER");
    team.database = database;
    return team;
}

bool run(const TeamDatabase &team, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = addTeamConnection(u"bench-admin"_s, team, qEnvironmentVariable("LUMEN_TEST_PG_PASSWORD"));
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (ok && !q.exec(statement)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        if (!db.isOpen())
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"bench-admin"_s);
    return ok;
}

// The entries made on the server itself: 100,000 through the store would take longer than the bench.
QStringList filling(int count)
{
    const QString id = u"lpad(to_hex(g), 8, '0') || '-0000-4000-8000-000000000000'"_s;
    const QString customer = u"'00000000-0000-4000-8000-' || lpad(to_hex(g % 40), 12, '0')"_s;
    const QString caption = u"repeat('Sommerfest Brunch Livemusik Wochenende Rabatt ', 8) || '#nr' || g"_s;
    return {
        u"INSERT INTO entries (id, created_ms, kind, state, customer_id, customer_name, caption, channels, "
        "post_type, ratio, location, youtube_title, music, music_file, music_volume, original_volume, "
        "schedule_ms, media_source, media_size, is_video, export_path, access_url, idempotency_key, "
        "service_post_id, member) SELECT %1, 1700000000000 + g::bigint * 600000, 'run', 'done', %2, 'Kunde ' || (g % 40), "
        "%3, 'instagram,tiktok,x', 'reel', '9:16', '', '', 'original', '', 80, 20, NULL, "
        "'/home/u/Videos/clip-' || g || '.mp4', 48000000, 1, '', 'https://cdn.example/' || g || '.mp4', md5(g::text), "
        "'svc-' || g, 'Manager ' || (g % 20) FROM generate_series(1, %4) AS g"_s.arg(id, customer, caption)
            .arg(count),
        u"INSERT INTO search_texts (entry_id, created_ms, customer_id, customer_name, folded) SELECT %1, "
        "1700000000000 + g::bigint * 600000, %2, 'Kunde ' || (g % 40), lower(%3) FROM generate_series(1, %4) AS g"_s
            .arg(id, customer, caption)
            .arg(count),
        u"INSERT INTO outcomes (entry_id, position, channel, ok, link, post_id, error) SELECT %1, c.position, "
        "c.channel, 1, 'https://' || c.channel || '.example/p/' || g, c.channel || '-' || g, '' FROM "
        "generate_series(1, %2) AS g CROSS JOIN (VALUES (0, 'instagram'), (1, 'tiktok'), (2, 'x')) AS c(position, "
        "channel)"_s.arg(id)
            .arg(count),
        u"ANALYZE"_s,
    };
}

HistoryEntry sample(const QString &caption)
{
    HistoryEntry e;
    e.created = QDateTime::currentDateTimeUtc();
    e.customerId = QUuid(u"00000000-0000-4000-8000-000000000001"_s);
    e.customerName = u"Kunde 1"_s;
    e.caption = caption;
    e.channels = {Channel::instagram, Channel::tiktok, Channel::x};
    e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return e;
}

// Milliseconds from `act` until a history sheet has painted.
double untilHistoryPainted(const std::function<void()> &act)
{
    return bench::untilPainted<HistorySheet>(act, 5000);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir folders;
    bench::isolate(folders);
    QApplication app(argc, argv);
    Theme::apply(app);
    if (qEnvironmentVariableIsEmpty("LUMEN_TEST_PG_PORT")) {
        std::fprintf(stderr, "no server: run it as scripts/test-postgres.sh build/bench/bench_team\n");
        return 1;
    }
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QString database = u"bench_team"_s;
    if (!run(serverOf(u"postgres"_s), {u"DROP DATABASE IF EXISTS bench_team"_s,
                                        u"CREATE DATABASE bench_team ENCODING 'UTF8' TEMPLATE template0"_s}))
        return 1;
    TeamDatabase team = serverOf(database);
    const QString password = qEnvironmentVariable("LUMEN_TEST_PG_PASSWORD");
    Secrets::install(nullptr);

    team.member = u"Anna Berg"_s;
    HistoryStore anna(team, password);
    if (!anna.isWritable()) {
        std::fprintf(stderr, "%s\n", qPrintable(anna.notice()));
        return 1;
    }
    std::fprintf(stderr, "filling %d entries of 20 managers …\n", count);
    if (!run(team, filling(count)))
        return 1;

    QList<double> records;
    for (int i = 0; i < 50; ++i) {
        const HistoryEntry e = sample(u"Neuer Beitrag %1"_s.arg(i));
        QElapsedTimer t;
        t.start();
        if (!anna.record(e))
            std::fprintf(stderr, "record failed: %s\n", qPrintable(anna.lastError()));
        records.append(double(t.nsecsElapsed()) / 1e6);
    }

    // The team's history opened at start: as the window opens it, the server given a moment to answer
    // first (so a network that swallows the connection cannot hold the window), and opened straight.
    team.toUserDefaults();
    Secrets::install(std::make_shared<bench::KeysInMemory>(
        QHash<QString, QString>{{TeamDatabase::passwordEntry.toString(), password}}));
    QList<double> placed;
    QList<double> straight;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        {
            const HistoryPlace place;
            placed.append(double(t.nsecsElapsed()) / 1e6);
        }
        t.start();
        const std::unique_ptr<HistoryStore> opened = HistoryStore::fromSettings();
        straight.append(double(t.nsecsElapsed()) / 1e6);
    }
    Secrets::install(nullptr);

    // The other manager's window, with the history open, told of changes by the server; its
    // customer is one of those with entries, as the sheet opens on the current customer's.
    team.member = u"Jonas Keller"_s;
    HistoryStore jonas(team, password);
    PublishStore::Services services;
    services.history = &jonas;
    PublishStore store(services);
    Profile customer = Profile::starter().first();
    customer.id = sample({}).customerId.value();
    customer.name = u"Kunde 1"_s;
    store.setProfiles({customer});
    store.setCurrentID(customer.id);
    TeamNotifications heard(team, password);
    QObject::connect(&heard, &TeamNotifications::changed, &store, &PublishStore::teamChanged);
    MainWindow window(store);
    window.resize(560, 900);
    window.show();
    bench::wait(300);
    QList<double> opening;
    for (int i = 0; i < 7; ++i) {
        opening.append(untilHistoryPainted([&] { store.setShowHistory(true); }));
        store.setShowHistory(false);
        bench::settle();
    }
    store.setShowHistory(true);
    bench::wait(200);
    QList<double> shown;
    for (int i = 0; i < 10; ++i) {
        // The rows are read again and the newest one shows the new post.
        shown.append(bench::untilPainted<HistoryRow>([&] { (void)anna.record(sample(u"Von Anna %1"_s.arg(i))); }, 5000));
        bench::wait(50);
    }

    std::printf("team history on PostgreSQL over loopback (TLS), %d entries of 20 managers:\n", count);
    bench::report("record a run's entry, committed", records, "< 20 ms");
    bench::report("history opened at start, the server looked for first", placed, "");
    bench::report("history opened at start, straight", straight, "");
    bench::report("\"Verlauf\" opened to the first painted sheet", opening, "< 150 ms");
    bench::report("another window showing a new post", shown, "< 1000 ms");
    return 0;
}
