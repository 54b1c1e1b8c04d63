// The same history on both engines: this computer's SQLite file and a team's real PostgreSQL server.
// Every case runs on each: the schema made from nothing and stepped up from the last released one,
// an entry durable and whole before its request, drafts, search, and who sent what.
#include "TestEnvironment.h"
#include "TestPostgres.h"

#include "history/HistoryStore.h"
#include "history/TeamConnection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lumen;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HistoryStore::Engine)

namespace {

HistoryEntry sample(const QString &caption, std::optional<QUuid> customer = QUuid::createUuid(),
                    const QString &customerName = u"Café Nord"_s)
{
    HistoryEntry e;
    e.created = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC);
    e.customerId = customer;
    e.customerName = customerName;
    e.caption = caption;
    e.channels = {Channel::instagram, Channel::x};
    e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.schedule = QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC);
    return e;
}

void engines()
{
    QTest::addColumn<HistoryStore::Engine>("engine");
    QTest::newRow("sqlite") << HistoryStore::Engine::sqlite;
    QTest::newRow("postgres") << HistoryStore::Engine::postgres;
}

} // namespace

class TestHistoryEngines : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<test::TestPostgres> server;
    // Where the current case keeps its history: a file, or a database of its own on the server.
    QString file;
    TeamDatabase team;

    std::unique_ptr<HistoryStore> open(HistoryStore::Role role = HistoryStore::Role::owner,
                                       const QString &member = u"Anna Berg"_s)
    {
        std::unique_ptr<HistoryStore> store =
            team.isOn() ? std::make_unique<HistoryStore>(team, test::TestPostgres::password(), role)
                        : std::make_unique<HistoryStore>(file, role);
        store->setMember(member);
        return store;
    }

    // Statements on the current case's database, outside the store (what another program did).
    bool execute(const QStringList &statements)
    {
        if (team.isOn())
            return test::TestPostgres::execute(team, statements);
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"outside"_s);
            db.setDatabaseName(file);
            ok = db.open();
            QSqlQuery q(db);
            for (const QString &statement : statements)
                ok = ok && q.exec(statement);
        }
        QSqlDatabase::removeDatabase(u"outside"_s);
        return ok;
    }

    int version()
    {
        int found = -1;
        const QString name = u"version"_s;
        {
            QSqlDatabase db;
            if (team.isOn()) {
                db = addTeamConnection(name, team, test::TestPostgres::password());
            } else {
                db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
                db.setDatabaseName(file);
            }
            QSqlQuery q(db);
            if (db.open() &&
                q.exec(team.isOn() ? u"SELECT max(version) FROM schema_version"_s : u"PRAGMA user_version"_s) &&
                q.next())
                found = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(name);
        return found;
    }

    void setVersion(int version)
    {
        QVERIFY(execute({team.isOn() ? u"UPDATE schema_version SET version = %1"_s.arg(version)
                                     : u"PRAGMA user_version = %1"_s.arg(version)}));
    }

private Q_SLOTS:
    void initTestCase() { server = std::make_unique<test::TestPostgres>(); }
    void cleanupTestCase() { server.reset(); }

    void init()
    {
        QFETCH(HistoryStore::Engine, engine);
        team = {};
        file = folder.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                               QString::fromLatin1(QTest::currentDataTag()) + u".sqlite3"_s);
        if (engine == HistoryStore::Engine::postgres) {
            LUMEN_REQUIRE_POSTGRES();
            team = server->freshDatabase();
            QVERIFY2(team.isOn(), "could not make a database on the test server");
        }
    }

    void theSchemaIsMadeFromNothing_data() { engines(); }
    void theSchemaIsMadeFromNothing()
    {
        {
            const auto store = open();
            QVERIFY2(store->isWritable(), qPrintable(store->notice() + store->lastError()));
            QCOMPARE(store->engine(), team.isOn() ? HistoryStore::Engine::postgres : HistoryStore::Engine::sqlite);
            QVERIFY(store->entries().isEmpty());
        }
        QCOMPARE(version(), HistoryStore::schemaVersion);
        // Opening it again changes nothing.
        const auto again = open();
        QVERIFY(again->isWritable());
        QCOMPARE(version(), HistoryStore::schemaVersion);
    }

    // The last released schema had no sender: its entries stay, and read as sent by nobody named.
    void theLastReleasedSchemaIsSteppedUp_data() { engines(); }
    void theLastReleasedSchemaIsSteppedUp()
    {
        HistoryEntry older = sample(u"Von früher"_s);
        {
            const auto store = open();
            QVERIFY(store->record(older));
        }
        QVERIFY(execute({u"DROP TABLE customers"_s, u"ALTER TABLE entries DROP COLUMN outbox"_s, u"ALTER TABLE entries DROP COLUMN claimed_ms"_s,
                         u"ALTER TABLE entries DROP COLUMN claimed_device"_s,
                         u"ALTER TABLE entries DROP COLUMN claimed_by"_s, u"ALTER TABLE entries DROP COLUMN member"_s,
                         u"ALTER TABLE entries DROP COLUMN device"_s}));
        setVersion(7);

        const auto store = open(HistoryStore::Role::owner, u"Jonas Keller"_s);
        QVERIFY2(store->isWritable(), qPrintable(store->notice() + store->lastError()));
        QCOMPARE(version(), HistoryStore::schemaVersion);
        const std::optional<HistoryEntry> kept = store->entry(older.id);
        QVERIFY(kept);
        QCOMPARE(kept->caption, u"Von früher"_s);
        QCOMPARE(kept->member, QString());
        QVERIFY(store->record(sample(u"Von heute"_s)));
        QCOMPARE(store->entries().first().member, u"Jonas Keller"_s);
    }

    // A step that fails halfway (here: a table of the step's is in the way) leaves the schema as it
    // was on either engine, nothing of the step half made; the next start takes it whole.
    void aStepThatFailsIsUndoneWhole_data() { engines(); }
    void aStepThatFailsIsUndoneWhole()
    {
        {
            const auto store = open();
            QVERIFY(store->record(sample(u"Bleibt"_s)));
        }
        QVERIFY(execute({u"DROP TABLE customers"_s, u"ALTER TABLE entries DROP COLUMN outbox"_s,
                         u"ALTER TABLE entries DROP COLUMN claimed_ms"_s,
                         u"ALTER TABLE entries DROP COLUMN claimed_device"_s,
                         u"ALTER TABLE entries DROP COLUMN claimed_by"_s,
                         u"CREATE TABLE customers (in_the_way INTEGER)"_s}));
        setVersion(8);
        {
            const auto store = open();
            QVERIFY(!store->isWritable());
        }
        QCOMPARE(version(), 8);
        // The step's first change, made before the one that failed, is not there either.
        QVERIFY(execute({u"ALTER TABLE entries ADD COLUMN claimed_by TEXT"_s, u"ALTER TABLE entries DROP COLUMN claimed_by"_s}));

        QVERIFY(execute({u"DROP TABLE customers"_s}));
        const auto store = open();
        QVERIFY2(store->isWritable(), qPrintable(store->notice() + store->lastError()));
        QCOMPARE(version(), HistoryStore::schemaVersion);
        QCOMPARE(store->entries().size(), 1);
    }

    // Once record() returns, the entry is there for anyone who looks (another process, after a crash),
    // whole: the longest text a post may have, emoji in the customer's name, who sent it.
    void anEntryIsDurableAndWholeBeforeItsRequest_data() { engines(); }
    void anEntryIsDurableAndWholeBeforeItsRequest()
    {
        const QString start = u"Sommerfest\u00a0am See 🎉 „Grüße“\n"_s;
        HistoryEntry entry = sample(start + QString(63206 - start.size(), u'x'), QUuid::createUuid(),
                                    u"Bäckerei 🥨 Süß"_s);
        entry.outcomes = {{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}}};
        const auto writer = open();
        QVERIFY(writer->record(entry));

        const auto reader = open(HistoryStore::Role::reader);
        QVERIFY2(reader->isOpen(), qPrintable(reader->notice() + reader->lastError()));
        std::optional<HistoryEntry> seen = reader->entry(entry.id);
        QVERIFY(seen);
        QCOMPARE(seen->state, HistoryEntry::State::sending);
        QCOMPARE(seen->caption.size(), 63206);
        QCOMPARE(seen->caption, entry.caption);
        QCOMPARE(seen->customerName, u"Bäckerei 🥨 Süß"_s);
        QCOMPARE(seen->customerId, entry.customerId);
        QCOMPARE(seen->schedule, entry.schedule);
        QCOMPARE(seen->created, entry.created);
        QCOMPARE(seen->idempotencyKey, entry.idempotencyKey);
        QCOMPARE(seen->member, u"Anna Berg"_s);
        QCOMPARE(seen->outcomes, entry.outcomes);

        const QList<HistoryOutcome> answered{{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}},
                                             {u"x"_s, false, {}, {}, u"Status is a duplicate."_s}};
        QVERIFY(writer->complete(entry.id, HistoryEntry::State::done, u"svc-1"_s, answered));
        seen = reader->entry(entry.id);
        QCOMPARE(seen->state, HistoryEntry::State::done);
        QCOMPARE(seen->servicePostId, u"svc-1"_s);
        QCOMPARE(seen->outcomes, answered);
    }

    // The calendar's read of a span: what it shows of each entry, on either engine.
    void theCalendarReadsASpan_data() { engines(); }
    void theCalendarReadsASpan()
    {
        HistoryEntry planned = sample(u"Adventsmarkt 🎄"_s);
        planned.outcomes = {{u"instagram"_s, true, {}, {}, {}}, {u"x"_s, false, {}, {}, u"Abgelehnt"_s}};
        planned.requests = {HistoryRequest{{Channel::instagram, Channel::x}, planned.idempotencyKey,
                                           HistoryRequest::State::answered, u"svc-9"_s, planned.outcomes}};
        const auto store = open();
        QVERIFY(store->record(planned));
        const QList<HistoryEntry> span =
            store->entriesBetween(planned.schedule->addSecs(-60), planned.schedule->addSecs(60));
        QCOMPARE(span.size(), 1);
        const HistoryEntry &read = span.first();
        QCOMPARE(read.id, planned.id);
        QCOMPARE(read.caption, planned.caption);
        QCOMPARE(read.channels, planned.channels);
        QCOMPARE(read.customerName, planned.customerName);
        QCOMPARE(read.schedule, planned.schedule);
        QCOMPARE(read.outcomes, planned.outcomes);
        QCOMPARE(read.requests, planned.requests);
        QCOMPARE(read.member, u"Anna Berg"_s);
    }

    void aCustomersDraftReplacesItsOlderOne_data() { engines(); }
    void aCustomersDraftReplacesItsOlderOne()
    {
        const QUuid customer = QUuid::createUuid();
        const auto store = open();
        QVERIFY(store->keepDraft(sample(u"Erster Entwurf"_s, customer)));
        QVERIFY(store->keepDraft(sample(u"Zweiter Entwurf"_s, customer)));
        QVERIFY(store->keepDraft(sample(u"Ohne Kunde"_s, std::nullopt, {})));
        QVERIFY(store->keepDraft(sample(u"Ohne Kunde, neuer"_s, std::nullopt, {})));
        HistoryQuery drafts;
        drafts.state = HistoryEntry::State::draft;
        QStringList texts;
        for (const HistoryEntry &e : store->entries(drafts))
            texts.append(e.caption);
        texts.sort();
        QCOMPARE(texts, (QStringList{u"Ohne Kunde, neuer"_s, u"Zweiter Entwurf"_s}));
    }

    void search_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("onlyFirstCustomer");
        QTest::addColumn<QStringList>("found");
        const QList<std::pair<const char *, HistoryStore::Engine>> both{{"sqlite", HistoryStore::Engine::sqlite},
                                                                        {"postgres", HistoryStore::Engine::postgres}};
        for (const auto &[name, engine] : both) {
            const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", name, what); };
            row("letters of any case") << engine << u"ÄPFEL"_s << false << QStringList{u"Äpfel vom Hof"_s};
            row("another script's case") << engine << u"STRAẞE"_s << false << QStringList{u"Fest in der Straße"_s};
            row("a percent sign is itself") << engine << u"50 %"_s << false << QStringList{u"Heute 50 % auf Brot"_s};
            row("an underscore is itself") << engine << u"a_b"_s << false << QStringList{};
            row("one customer") << engine << u"e"_s << true << QStringList{u"Heute 50 % auf Brot"_s, u"Äpfel vom Hof"_s};
        }
    }
    void search()
    {
        QFETCH(QString, words);
        QFETCH(bool, onlyFirstCustomer);
        QFETCH(QStringList, found);
        const QUuid first = QUuid::createUuid();
        const auto store = open();
        QVERIFY(store->record(sample(u"Äpfel vom Hof"_s, first)));
        QVERIFY(store->record(sample(u"Heute 50 % auf Brot"_s, first)));
        QVERIFY(store->record(sample(u"Fest in der Straße"_s)));
        QVERIFY(store->record(sample(u"ab und zu"_s)));
        HistoryQuery query;
        query.search = words;
        if (onlyFirstCustomer)
            query.customerId = first;
        QStringList texts;
        for (const HistoryEntry &e : store->entries(query))
            texts.append(e.caption);
        texts.sort();
        QCOMPARE(texts, found);
    }

    // A window that starts marks what was still sending as interrupted: every such run of a file of
    // its own, but in a shared history only its own computer's, as a colleague's may be on its way.
    void onlyThisComputersRunsAreInterrupted_data() { engines(); }
    void onlyThisComputersRunsAreInterrupted()
    {
        const HistoryEntry mine = sample(u"Von mir"_s);
        const HistoryEntry colleagues = sample(u"Von Jonas"_s);
        {
            const auto store = open();
            QVERIFY(store->record(mine));
            QVERIFY(store->record(colleagues));
        }
        QVERIFY(execute({u"UPDATE entries SET device = 'another-computer' WHERE id = '%1'"_s.arg(
            colleagues.id.toString(QUuid::WithoutBraces))}));
        const auto store = open();
        QCOMPARE(store->entry(mine.id)->state, HistoryEntry::State::interrupted);
        QCOMPARE(store->entry(colleagues.id)->state,
                 team.isOn() ? HistoryEntry::State::sending : HistoryEntry::State::interrupted);
    }

    // A team database a newer program set up is left as it is, and says so.
    void aNewerSchemaOnTheServerIsLeftAlone_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void aNewerSchemaOnTheServerIsLeftAlone()
    {
        {
            const auto store = open();
            QVERIFY(store->record(sample(u"Bleibt"_s)));
        }
        setVersion(HistoryStore::schemaVersion + 1);
        const auto store = open();
        QVERIFY(!store->isOpen());
        QVERIFY2(store->notice().contains(u"neueren Version"_s), qPrintable(store->notice()));
        QCOMPARE(version(), HistoryStore::schemaVersion + 1);
    }
};

LUMEN_TEST_MAIN(TestHistoryEngines)
#include "tst_historyengines.moc"
