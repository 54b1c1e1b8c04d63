// What a team shares through its history, on both engines: customers changed by two managers at
// once, and an interrupted run claimed by two programs at the same moment.
#include "TestEnvironment.h"
#include "TcpProxy.h"
#include "TestPostgres.h"

#include "Await.h"
#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"

#include "app/CalendarFeed.h"
#include "app/HistoryPlace.h"
#include "app/PublishStore.h"
#include "app/TeamCustomerCopy.h"
#include "app/TeamLink.h"
#include "history/HistoryStore.h"
#include "history/TeamNotifications.h"
#include "model/Secrets.h"
#include "ui/history/HistoryRow.h"
#include "ui/sheets/ProfileSheet.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace lumen;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HistoryStore::Engine)

namespace {

Profile customer(const QString &name, const QString &profileKey = {})
{
    Profile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.channels = {Channel::instagram, Channel::facebook};
    p.caption = u"Frisch aus dem Ofen 🥨"_s;
    p.postType = PostType::post;
    p.ratio = Ratio::feed;
    p.profileKey = profileKey;
    return p;
}

void engines()
{
    QTest::addColumn<HistoryStore::Engine>("engine");
    QTest::newRow("sqlite") << HistoryStore::Engine::sqlite;
    QTest::newRow("postgres") << HistoryStore::Engine::postgres;
}

// The history a claiming process opens: a file's path, or the name of a database on the test server.
std::unique_ptr<HistoryStore> openPlace(const QString &place, const QString &member, HistoryStore::Role role)
{
    std::unique_ptr<HistoryStore> store;
    if (place.startsWith(u'/')) {
        store = std::make_unique<HistoryStore>(place, role);
    } else {
        TeamDatabase team = test::TestPostgres::server();
        team.database = place;
        store = std::make_unique<HistoryStore>(team, test::TestPostgres::password(), role);
    }
    store->setMember(member);
    return store;
}

// A second program claiming the entry: waits for "go" on its input so both start together, then
// prints what it got.
int claimFromAnotherProgram(const QString &place, const QString &member, const QString &id)
{
    const auto store = openPlace(place, member, HistoryStore::Role::contributor);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    const ResendClaim claim = store->claimResend(QUuid::fromString(id));
    const char *words[] = {"claimed", "taken", "not-interrupted", "failed"};
    std::printf("%s %s\n", words[int(claim.outcome)], qPrintable(claim.by));
    return 0;
}

} // namespace

class TestTeamSharing : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<test::TestPostgres> server;
    QString place; // the current case's file, or its database on the server

    std::unique_ptr<HistoryStore> open(const QString &member)
    {
        return openPlace(place, member, HistoryStore::Role::owner);
    }

    // The current case's database holding these customers, and this computer as it is before a
    // window of the team starts: no settings, the team's password in the credential store. Nothing
    // when the database could not be set up.
    std::optional<TeamDatabase> teamWith(const QList<Profile> &customers)
    {
        TeamDatabase team = test::TestPostgres::server();
        team.database = place;
        {
            HistoryStore setUp(team, test::TestPostgres::password());
            if (!setUp.isWritable())
                return std::nullopt;
            for (const Profile &p : customers) {
                if (setUp.saveCustomer(p, 0).outcome != CustomerChange::Outcome::saved)
                    return std::nullopt;
            }
        }
        test::resetUserState();
        auto secrets = std::make_shared<test::MemoryCredentialStore>();
        secrets->items.insert(TeamDatabase::passwordEntry.toString(), test::TestPostgres::password());
        Secrets::install(secrets);
        return team;
    }

    // Anna Berg's settings for the team, its server reached through the relay.
    static TeamDatabase settingsThrough(TeamDatabase team, const test::TcpProxy &network)
    {
        team.port = network.port();
        team.member = u"Anna Berg"_s;
        team.toUserDefaults();
        return team;
    }

private Q_SLOTS:
    void initTestCase() { server = std::make_unique<test::TestPostgres>(); }
    void cleanupTestCase() { server.reset(); }

    void init()
    {
        QFETCH(HistoryStore::Engine, engine);
        place = folder.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                                QString::fromLatin1(QTest::currentDataTag()) + u".sqlite3"_s);
        if (engine == HistoryStore::Engine::postgres) {
            LUMEN_REQUIRE_POSTGRES();
            const TeamDatabase team = server->freshDatabase();
            QVERIFY2(team.isOn(), "could not make a database on the test server");
            place = team.database;
        }
    }

    // The profile key routes posts to the customer's accounts: it stays on the computer it was typed
    // on; the team learns only that there is one.
    void aSharedCustomerKeepsItsKeyHome_data() { engines(); }
    void aSharedCustomerKeepsItsKeyHome()
    {
        const auto anna = open(u"Anna Berg"_s);
        const Profile bakery = customer(u"Bäckerei Süß 🥨"_s, u"PK-SECRET-123"_s);
        const CustomerChange saved = anna->saveCustomer(bakery, 0);
        QCOMPARE(saved.outcome, CustomerChange::Outcome::saved);
        QCOMPARE(saved.current->revision, 1);

        const auto jonas = open(u"Jonas Keller"_s);
        const std::optional<QList<SharedCustomer>> list = jonas->sharedCustomers();
        QVERIFY(list);
        QCOMPARE(list->size(), 1);
        const SharedCustomer &seen = list->first();
        QCOMPARE(seen.profile.name, u"Bäckerei Süß 🥨"_s);
        QCOMPARE(seen.profile.id, bakery.id);
        QCOMPARE(seen.profile.caption, bakery.caption);
        QVERIFY(seen.profile.profileKey.isEmpty());
        QVERIFY(seen.hasProfileKey);
        QCOMPARE(seen.changedBy, u"Anna Berg"_s);
    }

    // Two managers change the same customer: the second save does not overwrite the first, it learns
    // who changed it and what it holds now; a customer deleted meanwhile is not brought back.
    void theSecondSaveDoesNotOverwrite_data() { engines(); }
    void theSecondSaveDoesNotOverwrite()
    {
        const auto anna = open(u"Anna Berg"_s);
        const auto jonas = open(u"Jonas Keller"_s);
        Profile cafe = customer(u"Café Nord"_s);
        QCOMPARE(anna->saveCustomer(cafe, 0).outcome, CustomerChange::Outcome::saved);
        const int revision = jonas->sharedCustomers()->first().revision; // both have the sheet open

        Profile annas = cafe;
        annas.caption = u"Annas Text"_s;
        QCOMPARE(anna->saveCustomer(annas, revision).outcome, CustomerChange::Outcome::saved);
        Profile jonass = cafe;
        jonass.caption = u"Jonas' Text"_s;
        const CustomerChange late = jonas->saveCustomer(jonass, revision);
        QCOMPARE(late.outcome, CustomerChange::Outcome::changedMeanwhile);
        QVERIFY(late.current);
        QCOMPARE(late.current->changedBy, u"Anna Berg"_s);
        QCOMPARE(late.current->profile.caption, u"Annas Text"_s);
        QCOMPARE(jonas->sharedCustomers()->first().profile.caption, u"Annas Text"_s);

        // Saved again from what is there now, it goes through.
        QCOMPARE(jonas->saveCustomer(jonass, late.current->revision).outcome, CustomerChange::Outcome::saved);

        const int now = anna->sharedCustomers()->first().revision;
        QCOMPARE(anna->removeCustomer(cafe.id, now).outcome, CustomerChange::Outcome::saved);
        QCOMPARE(jonas->saveCustomer(jonass, now).outcome, CustomerChange::Outcome::deletedMeanwhile);
        QCOMPARE(jonas->removeCustomer(cafe.id, now).outcome, CustomerChange::Outcome::deletedMeanwhile);
        QVERIFY(anna->sharedCustomers()->isEmpty());
    }

    // A draft is a customer's and, in a team, a manager's: a colleague's draft of the same customer
    // stays when another manager keeps one.
    void draftsAreEachManagersOwn_data() { engines(); }
    void draftsAreEachManagersOwn()
    {
        const QUuid cafe = QUuid::createUuid();
        const auto draft = [&](const QString &caption) {
            HistoryEntry e;
            e.created = QDateTime::currentDateTimeUtc();
            e.customerId = cafe;
            e.customerName = u"Café Nord"_s;
            e.caption = caption;
            return e;
        };
        const auto anna = open(u"Anna Berg"_s);
        const auto jonas = open(u"Jonas Keller"_s);
        QVERIFY(anna->keepDraft(draft(u"Annas erster"_s)));
        QVERIFY(jonas->keepDraft(draft(u"Jonas' Entwurf"_s)));
        QVERIFY(anna->keepDraft(draft(u"Annas zweiter"_s)));
        HistoryQuery drafts;
        drafts.state = HistoryEntry::State::draft;
        QStringList kept;
        for (const HistoryEntry &e : anna->entries(drafts))
            kept.append(e.member + u": "_s + e.caption);
        kept.sort();
        // A file of one computer keeps one draft per customer, as it always did.
        const QStringList expected = place.startsWith(u'/') ? QStringList{u"Anna Berg: Annas zweiter"_s}
                                                            : QStringList{u"Anna Berg: Annas zweiter"_s,
                                                                          u"Jonas Keller: Jonas' Entwurf"_s};
        QCOMPARE(kept, expected);
    }

    // "Kunden ins Team übernehmen": this computer's customers are added once; ones the team has
    // (the same id, or the same name in any case, or deleted there on purpose) are skipped.
    void customersAreTakenIntoTheTeamOnce_data() { engines(); }
    void customersAreTakenIntoTheTeamOnce()
    {
        const auto anna = open(u"Anna Berg"_s);
        const Profile there = customer(u"Café Nord"_s);
        QCOMPARE(anna->saveCustomer(there, 0).outcome, CustomerChange::Outcome::saved);
        const Profile gone = customer(u"Alte Mühle"_s);
        QCOMPARE(anna->saveCustomer(gone, 0).outcome, CustomerChange::Outcome::saved);
        QCOMPARE(anna->removeCustomer(gone.id, 1).outcome, CustomerChange::Outcome::saved);

        const QList<Profile> mine{customer(u"café nord"_s), gone, customer(u"Fennelhaus"_s), customer(u"Zur Linde"_s)};
        const auto jonas = open(u"Jonas Keller"_s);
        QCOMPARE(jonas->addCustomers(mine), (std::pair{2, 2}));
        QCOMPARE(jonas->addCustomers(mine), (std::pair{0, 4}));
        QStringList names;
        const std::optional<QList<SharedCustomer>> shared = anna->sharedCustomers();
        QVERIFY(shared);
        for (const SharedCustomer &c : *shared)
            names.append(c.profile.name);
        QCOMPARE(names, (QStringList{u"Café Nord"_s, u"Fennelhaus"_s, u"Zur Linde"_s}));
    }

    // A colleague's change reaches the other connection as it is committed: no polling.
    void anotherWindowHearsOfTheChange_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void anotherWindowHearsOfTheChange()
    {
        TeamDatabase team = test::TestPostgres::server();
        team.database = place;
        const auto anna = open(u"Anna Berg"_s); // sets the schema up
        TeamNotifications listening(team, test::TestPostgres::password());
        QVERIFY(listening.isListening());
        QSignalSpy heard(&listening, &TeamNotifications::changed);
        QCOMPARE(anna->saveCustomer(customer(u"Café Nord"_s), 0).outcome, CustomerChange::Outcome::saved);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 5000);
        QCOMPARE(heard.first().first().toString(), u"customers"_s);
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc();
        e.channels = {Channel::instagram};
        QVERIFY(anna->record(e));
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 5000);
        QCOMPARE(heard.last().first().toString(), u"history"_s);
    }

    // A planned post moved in one window of the team: the other window's calendar, told by the
    // server, shows it at the time the service agreed to, and so does the first when the other one
    // moves it again; neither falls back to what the service said when the calendars opened.
    void aMoveShowsInBothWindows_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void aMoveShowsInBothWindows()
    {
        TeamDatabase team = test::TestPostgres::server();
        team.database = place;
        auto secrets = std::make_shared<test::MemoryCredentialStore>();
        secrets->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        Secrets::install(secrets);
        test::FakePostingService service;
        QNetworkAccessManager network;
        const QDateTime now(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
        const QDateTime thursday(QDate(2026, 12, 17), QTime(17, 0), Qt::UTC);
        struct Window
        {
            std::unique_ptr<HistoryStore> history;
            std::unique_ptr<PublishStore> store;
            std::unique_ptr<TeamNotifications> told;
            std::unique_ptr<CalendarFeed> feed;
        };
        const auto window = [&](const QString &member) {
            Window w;
            w.history = open(member);
            PublishStore::Services services;
            services.network = &network;
            services.addresses.apiRoot = service.apiRoot();
            services.history = w.history.get();
            services.clock = [now] { return now; };
            w.store = std::make_unique<PublishStore>(services);
            w.told = std::make_unique<TeamNotifications>(team, test::TestPostgres::password());
            connect(w.told.get(), &TeamNotifications::changed, w.store.get(), &PublishStore::teamChanged);
            return w;
        };
        Window anna = window(u"Anna Berg"_s);
        Window jonas = window(u"Jonas Keller"_s);
        QVERIFY(anna.told->isListening() && jonas.told->isListening());

        HistoryEntry e;
        e.created = now.addDays(-1);
        e.caption = u"Wochenmarkt"_s;
        e.channels = {Channel::instagram};
        e.requestChannels = e.channels;
        e.schedule = thursday;
        e.state = HistoryEntry::State::done;
        e.servicePostId = u"svc-1"_s;
        e.idempotencyKey = u"key-1"_s;
        e.profileProof = e.profileProofFor(QString());
        e.outcomes = {{u"instagram"_s, true, {}, {}, {}}};
        QVERIFY(anna.history->record(e));
        const QByteArray held = R"({"history": [{"id": "svc-1", "platforms": ["instagram"], "status": "pending",
                                    "scheduleDate": "2026-12-17T17:00:00Z"}]})";
        for (Window *w : {&anna, &jonas}) {
            service.enqueue(test::FakePostingService::Reply::json(200, held));
            w->feed = std::make_unique<CalendarFeed>(*w->store);
            w->feed->setSpan(QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC),
                             QDateTime(QDate(2026, 12, 21), QTime(0, 0), Qt::UTC));
            QTRY_VERIFY(!w->feed->loading() && w->feed->posts().size() == 1 &&
                        w->feed->posts().first().source == CalendarPost::Source::both);
        }

        const auto move = [&](Window &from, Window &other, const QDateTime &to) {
            service.enqueue(test::FakePostingService::Reply::json(200, R"({"status": "success", "id": "svc-1"})"));
            auto moving = from.feed->move(from.feed->posts().first(), to);
            QCOMPARE(QCoro::waitFor(std::move(moving)), std::nullopt);
            QCOMPARE(from.feed->posts().first().when, to);
            QTRY_COMPARE_WITH_TIMEOUT(other.feed->posts().first().when, to, 5000);
        };
        move(anna, jonas, thursday.addDays(1));
        if (QTest::currentTestFailed())
            return;
        move(jonas, anna, thursday.addDays(2));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(anna.history->entry(e.id)->schedule, thursday.addDays(2));
    }

    // Two windows of one team: customers come from the team, the profile key stays where it was
    // typed (the other computer is told it lacks it), a colleague's change shows in the picker, and
    // the later of two changes to one customer is refused with who came first.
    void twoWindowsShareTheirCustomers_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void twoWindowsShareTheirCustomers()
    {
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        test::resetUserState();
        const auto annasHistory = open(u"Anna Berg"_s);
        PublishStore::Services annasServices;
        annasServices.history = annasHistory.get();
        PublishStore annas(annasServices);
        QVERIFY(annas.sharesCustomers());
        annas.addProfile(u"Café Nord"_s, u"PK-CAFE"_s);
        QVERIFY2(annas.customerConflict().isEmpty(), qPrintable(annas.customerConflict()));

        // The other computer: its own credential store, without the key.
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        const auto jonassHistory = open(u"Jonas Keller"_s);
        PublishStore::Services jonassServices;
        jonassServices.history = jonassHistory.get();
        PublishStore jonass(jonassServices);
        const auto cafe = std::find_if(jonass.profiles().cbegin(), jonass.profiles().cend(),
                                       [](const Profile &p) { return p.name == u"Café Nord"_s; });
        QVERIFY(cafe != jonass.profiles().cend());
        QVERIFY(cafe->profileKey.isEmpty());
        QVERIFY(jonass.lacksProfileKey(*cafe));
        jonass.select(cafe->id);
        QVERIFY2(jonass.notes().join(u'\n').contains(u"fehlt auf diesem Rechner der Profil-Schlüssel"_s),
                 qPrintable(jonass.notes().join(u'\n')));

        // Both have the customer's sheet open; Anna renames it first, Jonas's change then is refused:
        // his sheet stays open, says who came first and shows what the customer holds now.
        ProfileSheet sheet(true, jonass);
        QSignalSpy closed(&sheet, &SheetFrame::dismissed);
        annas.updateProfile(u"Café Nord am Hafen"_s, u"PK-CAFE"_s);
        QVERIFY(annas.customerConflict().isEmpty());
        sheet.nameField()->setText(u"Café Nord (alt)"_s);
        sheet.confirm();
        QCOMPARE(jonass.customerConflict(), u"Inzwischen von Anna Berg geändert."_s);
        QCOMPARE(jonass.status(), u"Inzwischen von Anna Berg geändert."_s);
        QCOMPARE(jonass.currentProfile()->name, u"Café Nord am Hafen"_s);
        QCOMPARE(closed.size(), 0);
        QVERIFY(sheet.showsError());
        QCOMPARE(sheet.errorText(), u"Inzwischen von Anna Berg geändert."_s);
        QCOMPARE(sheet.nameField()->text(), u"Café Nord am Hafen"_s);
        // Confirmed again from there, it is his change.
        sheet.nameField()->setText(u"Café Nord (alt)"_s);
        sheet.confirm();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(jonass.currentProfile()->name, u"Café Nord (alt)"_s);
        QVERIFY(jonass.customerConflict().isEmpty());

        // Who sent what: each entry of the team's history names its sender.
        HistoryEntry sent;
        sent.created = QDateTime::currentDateTimeUtc();
        sent.customerName = u"Fennelhaus"_s;
        sent.channels = {Channel::instagram};
        QVERIFY(annasHistory->record(sent));
        const HistoryEntry read = *jonassHistory->entry(sent.id);
        QVERIFY2(HistoryRow::headline(read, true).endsWith(u" · Fennelhaus · von Anna Berg"_s),
                 qPrintable(HistoryRow::headline(read, true)));

        // Told of a change, the picker follows.
        annas.addProfile(u"Fennelhaus"_s, QString());
        jonass.teamChanged(u"customers"_s);
        QVERIFY(std::any_of(jonass.profiles().cbegin(), jonass.profiles().cend(),
                            [](const Profile &p) { return p.name == u"Fennelhaus"_s; }));
    }

    // The server goes away between two runs and during one: posting never waits for it. What is
    // recorded from then on is kept on this computer (durably, before each request) and read from
    // there, and once the server is back it is written there, once, in order, the run that was on
    // its way included.
    void theOutboxWaitsForTheServer_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void theOutboxWaitsForTheServer()
    {
        const std::optional<TeamDatabase> prepared = teamWith({});
        QVERIFY(prepared);
        const TeamDatabase team = *prepared;
        test::TcpProxy network(quint16(team.port));
        settingsThrough(team, network);

        const auto entry = [](const QString &caption, int minute) {
            HistoryEntry e;
            e.created = QDateTime(QDate(2027, 1, 4), QTime(9, minute), Qt::UTC);
            e.caption = caption;
            e.channels = {Channel::instagram};
            e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
            return e;
        };
        const QList<HistoryOutcome> sent{{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}}};
        const std::unique_ptr<HistoryStore> history = HistoryStore::fromSettings();
        QVERIFY2(history->isWritable() && !history->isAway(), qPrintable(history->notice()));
        const HistoryEntry before = entry(u"Vorher"_s, 0);
        QVERIFY(history->record(before));
        QVERIFY(history->complete(before.id, HistoryEntry::State::done, u"svc-0"_s, sent));
        const HistoryEntry running = entry(u"Unterwegs"_s, 1);
        QVERIFY(history->record(running));

        network.stop();
        // The answer of the run on its way comes after the server went.
        QVERIFY(history->complete(running.id, HistoryEntry::State::done, u"svc-1"_s, sent));
        QVERIFY(history->isAway());
        QCOMPARE(history->notice(), u"Team-Datenbank nicht erreichbar – Verlauf wird auf diesem Rechner gehalten."_s);
        QList<HistoryEntry> later{entry(u"Danach 1"_s, 2), entry(u"Danach 2 🥨"_s, 3)};
        for (const HistoryEntry &e : later) {
            QVERIFY(history->record(e));
            QCOMPARE(history->entry(e.id)->state, HistoryEntry::State::sending); // before its request
            QVERIFY(history->complete(e.id, HistoryEntry::State::done, u"svc-x"_s, sent));
        }
        QCOMPARE(history->entry(running.id)->state, HistoryEntry::State::done);
        {
            const HistoryStore direct(team, test::TestPostgres::password(), HistoryStore::Role::reader);
            QVERIFY(!direct.entry(later.first().id));
            QCOMPARE(direct.entry(running.id)->state, HistoryEntry::State::sending);
        }

        // Still away: nothing goes, nothing is lost.
        QVERIFY(!history->tryReturn());
        network.start();
        QVERIFY(history->tryReturn());
        QVERIFY(!history->isAway());
        const HistoryStore direct(team, test::TestPostgres::password(), HistoryStore::Role::reader);
        QStringList captions;
        for (const HistoryEntry &e : direct.entries())
            captions.prepend(e.caption);
        QCOMPARE(captions, (QStringList{u"Vorher"_s, u"Unterwegs"_s, u"Danach 1"_s, u"Danach 2 🥨"_s}));
        QCOMPARE(direct.entry(running.id)->state, HistoryEntry::State::done);
        QCOMPARE(direct.entry(later.last().id)->member, u"Anna Berg"_s);
        QCOMPARE(direct.entry(later.last().id)->outcomes, sent);

        // Opened again, there is nothing left to write, and nothing is there twice.
        const std::unique_ptr<HistoryStore> again = HistoryStore::fromSettings();
        QVERIFY(!again->isAway());
        QCOMPARE(direct.entries().size(), 4);
    }

    // A window that started while its team's server was away: it posts, recorded on this computer,
    // and shows this computer's customers; once the server is back (looked for off the main thread)
    // the entries go there and the customers come from the team, and the status line says so.
    void theWindowComesBackToItsTeam_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void theWindowComesBackToItsTeam()
    {
        const std::optional<TeamDatabase> prepared = teamWith({customer(u"Café Nord"_s)});
        QVERIFY(prepared);
        const TeamDatabase team = *prepared;
        test::TcpProxy network(quint16(team.port));
        network.stop();
        settingsThrough(team, network);

        const std::unique_ptr<HistoryStore> history = HistoryStore::fromSettings();
        QVERIFY(history->isAway());
        QVERIFY(history->isWritable());
        PublishStore::Services services;
        services.history = history.get();
        PublishStore store(services);
        store.announceHistory();
        QCOMPARE(store.status(), u"Team-Datenbank nicht erreichbar – Verlauf wird auf diesem Rechner gehalten."_s);
        QVERIFY(!store.sharesCustomers());
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc();
        e.caption = u"Während der Server weg war"_s;
        e.state = HistoryEntry::State::done;
        QVERIFY(history->record(e));

        TeamLink link(store, *history);
        test::run(link.look()); // still away: nothing changes
        QVERIFY(history->isAway());
        network.start();
        test::run(link.look());
        QVERIFY(!history->isAway());
        QVERIFY(store.sharesCustomers());
        QCOMPARE(store.profiles().size(), 1);
        QCOMPARE(store.profiles().first().name, u"Café Nord"_s);
        QCOMPARE(store.status(), u"Team-Datenbank wieder erreichbar; der Verlauf dieses Rechners ist übertragen."_s);
        const HistoryStore direct(team, test::TestPostgres::password(), HistoryStore::Role::reader);
        QVERIFY(direct.entry(e.id));
        QCOMPARE(direct.entry(e.id)->member, u"Anna Berg"_s);
    }

    // Customers changed while the team's server is away are kept on this computer, also over a
    // restart, and go to the server once it is back, each from the revision it was changed on: a
    // colleague's change made meanwhile stands and is said.
    void customersChangedWhileAwayGoOnceBack_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restarted");
        for (const char *change : {"edited", "added", "deleted", "edited by a colleague too"}) {
            for (const bool restarted : {false, true}) {
                const QByteArray tag = QByteArray(change) + (restarted ? ", restarted while away" : "");
                QTest::newRow(tag.constData()) << HistoryStore::Engine::postgres << QString::fromLatin1(change)
                                               << restarted;
            }
        }
    }
    void customersChangedWhileAwayGoOnceBack()
    {
        QFETCH(QString, change);
        QFETCH(bool, restarted);
        const Profile cafe = customer(u"Café Nord"_s, u"KEY-CAFE"_s);
        const Profile backstube = customer(u"Backstube Süd 🥐"_s);
        const std::optional<TeamDatabase> prepared = teamWith({cafe, backstube});
        QVERIFY(prepared);
        const TeamDatabase team = *prepared;
        test::TcpProxy network(quint16(team.port));
        settingsThrough(team, network);

        std::unique_ptr<HistoryStore> history = HistoryStore::fromSettings();
        PublishStore::Services services;
        services.history = history.get();
        auto store = std::make_unique<PublishStore>(services);
        QVERIFY(store->sharesCustomers());
        QCOMPARE(store->profiles().size(), 2);
        store->setCurrentID(cafe.id);

        network.stop();
        const QString waits =
            u" Die Team-Datenbank ist nicht erreichbar; die Änderung geht an sie, sobald sie wieder erreichbar ist."_s;
        if (change == u"added"_s) {
            store->addProfile(u"Eisdiele Ost"_s, QString());
            QCOMPARE(store->status(), u"Kunde „Eisdiele Ost“ angelegt."_s + waits);
        } else if (change == u"deleted"_s) {
            store->deleteCurrent();
            QCOMPARE(store->status(), u"„Café Nord“ gelöscht."_s + waits);
        } else {
            store->updateProfile(u"Café Nord am Hafen"_s, u"KEY-CAFE"_s);
            QCOMPARE(store->status(), u"Kunde „Café Nord am Hafen“ aktualisiert."_s + waits);
        }
        QVERIFY(history->isAway());
        const QList<Profile> here = store->profiles();
        if (change == u"edited by a colleague too"_s) {
            HistoryStore colleague(team, test::TestPostgres::password());
            colleague.setMember(u"Jonas Keller"_s);
            Profile theirs = cafe;
            theirs.name = u"Café Nord (Jonas)"_s;
            QCOMPARE(colleague.saveCustomer(theirs, 1).outcome, CustomerChange::Outcome::saved);
        }
        if (restarted) {
            // Meanwhile the window worked for another team, which has a copy of its own.
            TeamDatabase another = settingsThrough(team, network);
            another.database = u"andere_agentur"_s;
            const TeamCustomerCopy theirs{{}, {customer(u"Fremder Kunde"_s)}, true};
            QVERIFY(theirs.write(another));
            settingsThrough(team, network);
            store.reset();
            history = HistoryStore::fromSettings();
            QVERIFY(history->isAway());
            services.history = history.get();
            store = std::make_unique<PublishStore>(services);
            QVERIFY(store->sharesCustomers());
            QCOMPARE(store->profiles(), here); // with this computer's profile key
        }

        TeamLink link(*store, *history);
        network.start();
        test::run(link.look());
        QVERIFY(!history->isAway());
        const HistoryStore direct(team, test::TestPostgres::password(), HistoryStore::Role::reader);
        const QList<SharedCustomer> there = direct.sharedCustomers().value_or(QList<SharedCustomer>{});
        QStringList names;
        for (const SharedCustomer &c : there)
            names.append(c.profile.name);
        QStringList shown;
        for (const Profile &p : store->profiles())
            shown.append(p.name);
        QCOMPARE(shown, names);
        if (change == u"edited by a colleague too"_s) {
            QCOMPARE(names, (QStringList{u"Café Nord (Jonas)"_s, backstube.name}));
            QCOMPARE(store->status(), u"Inzwischen von Jonas Keller geändert."_s);
        } else {
            QStringList expected{u"Café Nord am Hafen"_s, backstube.name};
            if (change == u"added"_s)
                expected = {cafe.name, backstube.name, u"Eisdiele Ost"_s};
            else if (change == u"deleted"_s)
                expected = {backstube.name};
            QCOMPARE(names, expected);
            QCOMPARE(store->status(), u"Team-Datenbank wieder erreichbar; der Verlauf dieses Rechners ist übertragen."_s);
            for (const SharedCustomer &c : there) {
                if (c.profile.name != backstube.name)
                    QCOMPARE(c.changedBy, u"Anna Berg"_s);
            }
        }
        // Sent once: a later start has nothing waiting.
        store.reset();
        const std::unique_ptr<HistoryStore> again = HistoryStore::fromSettings();
        services.history = again.get();
        const PublishStore later(services);
        QStringList laterNames;
        for (const Profile &p : later.profiles())
            laterNames.append(p.name);
        QCOMPARE(laterNames, names);
        // The key typed with the change while away stayed on this computer.
        if (change.startsWith(u"edited"_s))
            QCOMPARE(later.profiles().first().profileKey, u"KEY-CAFE"_s);
    }

    // The team database turned on and off in a running window: the history and the customers
    // follow, what is being typed is not lost, and a server that does not answer leaves this
    // computer's file standing in, said at once.
    void theWindowFollowsItsSettings_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("server answers") << HistoryStore::Engine::postgres << true;
        QTest::newRow("server away") << HistoryStore::Engine::postgres << false;
    }
    void theWindowFollowsItsSettings()
    {
        QFETCH(bool, serverAnswers);
        const std::optional<TeamDatabase> prepared = teamWith({customer(u"Café Nord"_s)});
        QVERIFY(prepared);
        const TeamDatabase team = *prepared;
        test::TcpProxy network(quint16(team.port));
        if (!serverAnswers)
            network.stop();

        HistoryPlace place;
        QCOMPARE(place.current().engine(), HistoryStore::Engine::sqlite);
        PublishStore::Services services;
        services.history = &place.current();
        PublishStore store(services);
        place.attach(store);
        QVERIFY(!place.link());
        store.addProfile(u"Eigener Kunde"_s, QString());
        store.setCaption(u"Halb geschrieben 🥨"_s);
        HistoryStore *before = &place.current();

        TeamDatabase through = settingsThrough(team, network);
        test::run(place.follow());
        QCOMPARE(store.services().history, &place.current());
        QCOMPARE(place.current().engine(), HistoryStore::Engine::postgres);
        QVERIFY(place.link());
        // What was typed for a customer the team does not have is that customer's draft here.
        const QList<HistoryEntry> kept = before->entries();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().kind, HistoryEntry::Kind::draft);
        QCOMPARE(kept.first().caption, u"Halb geschrieben 🥨"_s);
        QCOMPARE(kept.first().customerName, u"Eigener Kunde"_s);
        if (serverAnswers) {
            QVERIFY(!place.current().isAway());
            QCOMPARE(store.status(), u"Der Verlauf liegt jetzt in der Team-Datenbank „%1“ auf „%2“."_s.arg(
                                         team.database, team.host));
            QVERIFY(store.sharesCustomers());
            QCOMPARE(store.profiles().size(), 1);
            QCOMPARE(store.profiles().first().name, u"Café Nord"_s);
            QCOMPARE(store.currentProfile()->name, u"Café Nord"_s);
        } else {
            QVERIFY(place.current().isAway());
            QCOMPARE(store.status(), u"Team-Datenbank nicht erreichbar – Verlauf wird auf diesem Rechner gehalten."_s);
            // Nothing of the team known yet: this computer's customers stay.
            QVERIFY(!store.sharesCustomers());
            QCOMPARE(store.profiles().last().name, u"Eigener Kunde"_s);
            network.start();
            test::run(place.link()->look());
            QVERIFY(!place.current().isAway());
            QCOMPARE(store.profiles().first().name, u"Café Nord"_s);
        }

        // The manager's name alone changes nothing but the name.
        through.member = u"Anna B."_s;
        through.toUserDefaults();
        HistoryStore *teams = &place.current();
        test::run(place.follow());
        QCOMPARE(&place.current(), teams);
        QCOMPARE(place.current().member(), u"Anna B."_s);

        // Off again: this computer's file and customers.
        TeamDatabase off = through;
        off.host.clear();
        off.toUserDefaults();
        test::run(place.follow());
        QCOMPARE(place.current().engine(), HistoryStore::Engine::sqlite);
        QVERIFY(!place.link());
        QCOMPARE(store.status(), u"Der Verlauf liegt jetzt nur auf diesem Rechner."_s);
        QVERIFY(!store.sharesCustomers());
        QCOMPARE(store.profiles().last().name, u"Eigener Kunde"_s);

        // On, and off again before the server was found: the later save stands, and turning it on
        // once more reaches the team.
        through.toUserDefaults();
        QCoro::Task<> turningOn = place.follow();
        off.toUserDefaults();
        test::run(place.follow());
        test::run(std::move(turningOn));
        QCOMPARE(place.current().engine(), HistoryStore::Engine::sqlite);
        QCOMPARE(store.status(), u"Der Verlauf liegt jetzt nur auf diesem Rechner."_s);
        through.toUserDefaults();
        test::run(place.follow());
        QCOMPARE(place.current().engine(), HistoryStore::Engine::postgres);
    }

    // The team database turned on while a post is on its way: the switch waits for the run, which
    // is completed in the history it was recorded in.
    void aSwitchWaitsForTheRunOnItsWay_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void aSwitchWaitsForTheRunOnItsWay()
    {
        const std::optional<TeamDatabase> prepared = teamWith({customer(u"Café Nord"_s)});
        QVERIFY(prepared);
        Secrets::set(u"KEY"_s, Secrets::apiKeyEntry.toString());
        test::FakePostingService service;
        QNetworkAccessManager network;
        HistoryPlace place;
        HistoryStore *before = &place.current();
        test::RecordingDesktop desktop;
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service.apiRoot();
        services.history = before;
        PublishStore store(services);
        place.attach(store);
        store.setCaption(u"Sommerfest heute!"_s);
        store.setPostType(PostType::post);
        store.setChannels({Channel::instagram, Channel::whatsapp});
        QList<bool> busyAtSwitch;
        connect(&store, &PublishStore::profilesChanged, this, [&] { busyAtSwitch.append(store.busy()); });

        service.enqueue(test::FakePostingService::Reply::json(
            200, R"({"status": "success", "id": "svc-1", "postIds": [{"platform": "instagram", "status": "success"}]})",
            800));
        store.publish();
        QVERIFY(store.busy());
        TeamDatabase team = *prepared;
        team.member = u"Anna Berg"_s;
        team.toUserDefaults();
        store.teamSettingsSaved();
        QTRY_VERIFY_WITH_TIMEOUT(place.current().engine() == HistoryStore::Engine::postgres, 10000);
        QCOMPARE(busyAtSwitch, QList<bool>{false});
        const QList<HistoryEntry> sent = before->entries();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().state, HistoryEntry::State::done);
        QCOMPARE(sent.first().servicePostId, u"svc-1"_s);
        QVERIFY(place.current().entries().isEmpty());
        QCOMPARE(store.profiles().first().name, u"Café Nord"_s);
    }

    // A network that swallows the connection (a VPN that is down) does not keep the window from
    // starting: the history starts with this computer's file standing in while the look for the
    // server is still on its way, and the status line says so.
    void aSilentServerDoesNotHoldTheStart_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void aSilentServerDoesNotHoldTheStart()
    {
        QThreadPool::globalInstance()->waitForDone(); // nothing of the cases before still running
        QTcpServer silent; // takes the connection and never says a word
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const std::optional<TeamDatabase> prepared = teamWith({});
        QVERIFY(prepared);
        TeamDatabase team = *prepared;
        team.port = silent.serverPort();
        team.toUserDefaults();
        {
            HistoryPlace place;
            QVERIFY(place.current().isAway());
            QVERIFY(place.current().isWritable());
            QCOMPARE(place.current().notice(),
                     u"Team-Datenbank nicht erreichbar – Verlauf wird auf diesem Rechner gehalten."_s);
            QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1); // still looking
        }
        QThreadPool::globalInstance()->waitForDone();
    }

    // The server refuses one of the waiting entries: the ones before it are there, the ones after it
    // wait with it, so the order holds; taken on the next try, each is there once. Another team's
    // server gets none of them.
    void theOutboxKeepsItsOrder_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void theOutboxKeepsItsOrder()
    {
        TeamDatabase team = test::TestPostgres::server();
        team.database = place;
        HistoryStore server(team, test::TestPostgres::password());
        QVERIFY(server.isWritable());
        HistoryStore local(folder.filePath(u"outbox-order.sqlite3"_s));
        local.setOutbox(team);
        QStringList captions;
        for (int i = 0; i < 5; ++i) {
            HistoryEntry e;
            e.created = QDateTime(QDate(2027, 1, 4), QTime(9, i), Qt::UTC);
            e.caption = u"Eintrag %1"_s.arg(i + 1);
            e.state = HistoryEntry::State::done;
            QVERIFY(local.record(e));
            captions.append(e.caption);
        }
        const TeamDatabase anotherTeam = this->server->freshDatabase();
        HistoryStore another(anotherTeam, test::TestPostgres::password());
        QVERIFY(another.isWritable());
        QCOMPARE(local.outboxCount(anotherTeam), 0);
        QCOMPARE(local.pushOutbox(another), std::optional<int>(0));
        QVERIFY(another.entries().isEmpty());
        QCOMPARE(local.outboxCount(team), 5);

        // The server's own refusal of the third, as a constraint a newer program might add.
        QVERIFY(test::TestPostgres::execute(team, {u"ALTER TABLE entries ADD CONSTRAINT not_three CHECK (caption <> 'Eintrag 3')"_s}));
        QCOMPARE(local.pushOutbox(server), std::optional<int>(2));
        QCOMPARE(local.outboxCount(team), 3);
        const auto onServer = [&] {
            QStringList there;
            for (const HistoryEntry &e : server.entries())
                there.prepend(e.caption);
            return there;
        };
        QCOMPARE(onServer(), captions.mid(0, 2));

        QVERIFY(test::TestPostgres::execute(team, {u"ALTER TABLE entries DROP CONSTRAINT not_three"_s}));
        QCOMPARE(local.pushOutbox(server), std::optional<int>(3));
        QCOMPARE(local.outboxCount(team), 0);
        QCOMPARE(onServer(), captions);
        QCOMPARE(local.pushOutbox(server), std::optional<int>(0));
        QCOMPARE(onServer(), captions);
    }

    // Two programs press "Erneut senden" on the same interrupted run at the same moment: exactly one
    // gets it, the other is told who; once given back, it can be claimed again.
    void anInterruptedRunIsClaimedOnce_data() { engines(); }
    void anInterruptedRunIsClaimedOnce()
    {
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc();
        e.caption = u"Unterbrochen"_s;
        e.channels = {Channel::instagram};
        e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            const auto store = open(u"Anna Berg"_s);
            QVERIFY(store->record(e));
        }
        {
            const auto restarted = open(u"Anna Berg"_s); // marks it interrupted
            QCOMPARE(restarted->entry(e.id)->state, HistoryEntry::State::interrupted);
        }
        QList<std::shared_ptr<QProcess>> programs;
        for (const QString &member : {u"Anna Berg"_s, u"Jonas Keller"_s}) {
            auto program = std::make_shared<QProcess>();
            program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program->start(QCoreApplication::applicationFilePath(),
                           {u"--claim"_s, place, member, e.id.toString(QUuid::WithoutBraces)});
            QVERIFY(program->waitForReadyRead(20000));
            QCOMPARE(program->readLine().trimmed(), QByteArray("ready"));
            programs.append(program);
        }
        for (const auto &program : programs)
            program->write("go\n");
        QStringList said;
        for (const auto &program : programs) {
            QVERIFY(program->waitForFinished(20000));
            said.append(QString::fromUtf8(program->readAllStandardOutput().trimmed()));
        }
        said.sort();
        QCOMPARE(said.filter(u"claimed"_s).size(), 1);
        QCOMPARE(said.filter(u"taken"_s).size(), 1);
        const QString taken = said.filter(u"taken"_s).first();
        QVERIFY2(taken == u"taken Anna Berg"_s || taken == u"taken Jonas Keller"_s, qPrintable(taken));

        // The winner's program ended without sending: its computer's next start gives it back.
        const auto later = open(u"Anna Berg"_s);
        QCOMPARE(later->entry(e.id)->state, HistoryEntry::State::interrupted);
        const ResendClaim again = later->claimResend(e.id);
        QCOMPARE(again.outcome, ResendClaim::Outcome::claimed);
        QCOMPARE(later->claimResend(e.id).outcome, ResendClaim::Outcome::takenByOther);
        QVERIFY(later->releaseClaim(e.id));
        QCOMPARE(later->entry(e.id)->state, HistoryEntry::State::interrupted);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--claim") == 0)
        return claimFromAnotherProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                       QString::fromLocal8Bit(argv[4]));
    TestTeamSharing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_teamsharing.moc"
