#include "FakePostingService.h"
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "history/HistoryStore.h"
#include "model/ProfileFile.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// The tool runs in this zone, so that its local times are known here.
const QByteArray zone = "Europe/Berlin";

QDateTime hour(const QDateTime &day, int h)
{
    return QDateTime(day.date(), QTime(h, 0), Qt::UTC);
}

// What the tool prints for a time in local time: with the zone's offset.
QString localText(const QDateTime &when)
{
    const QDateTime there = when.toTimeZone(QTimeZone(zone));
    const int minutes = there.offsetFromUtc() / 60;
    return there.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s) + (minutes < 0 ? u'-' : u'+') +
           u"%1:%2"_s.arg(std::abs(minutes) / 60, 2, 10, QChar(u'0'))
               .arg(std::abs(minutes) % 60, 2, 10, QChar(u'0'));
}

QDateTime heldTime(const Fake &service, const QString &profileKey, const QString &id)
{
    for (const QJsonObject &post : service.held.value(profileKey)) {
        if (post.value(u"id"_s).toString() != id)
            continue;
        const QJsonValue when = post.value(u"scheduleDate"_s);
        return QDateTime::fromString(when.isObject() ? when.toObject().value(u"utc"_s).toString()
                                                     : when.toString(),
                                     Qt::ISODateWithMs);
    }
    return {};
}

} // namespace

class TestLumenToolCalendar : public QObject
{
    Q_OBJECT

    // Ten days ahead, so that the planned posts are still to come whenever the test runs.
    const QDateTime day = QDateTime::currentDateTimeUtc().addDays(10);
    const QDateTime planned = hour(day, 17);   // the customer's post, recorded here and held by the service
    const QDateTime elsewhere = hour(day, 19); // made on the service's web page
    const QDateTime account = hour(day, 9);    // the account's own, made elsewhere too
    Profile cafe;
    QUuid entryId;

    test::ToolRun run(const QStringList &arguments, const QByteArray &key = "KEY")
    {
        return test::ToolRun::of(QStringLiteral(LUMEN_TOOL_PATH), arguments, key,
                                 {{u"TZ"_s, QString::fromLatin1(zone)}});
    }

    // The customer, its planned post in the history and the service's posts: its copy of that post
    // (the time as an object), a post made elsewhere (as text), a paused one, a sent one, and one of
    // the account's own.
    void arrange(Fake &service)
    {
        cafe.id = QUuid::createUuid();
        cafe.name = u"Café Nord"_s;
        cafe.channels = {Channel::instagram};
        cafe.profileKey = u"PK-NORD"_s;
        QVERIFY(ProfileFile().write({cafe}));

        HistoryStore window(HistoryStore::defaultPath());
        QVERIFY(window.isOpen());
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc().addSecs(-3600);
        e.customerId = cafe.id;
        e.customerName = cafe.name;
        e.caption = u"Adventsmarkt am Hafen"_s;
        e.channels = {Channel::instagram};
        e.schedule = planned;
        e.state = HistoryEntry::State::done;
        e.servicePostId = u"svc-1"_s;
        e.outcomes = {{u"instagram"_s, true, {}, {}, {}}};
        QVERIFY(window.record(e));
        entryId = e.id;
        // Outside the span asked for: never printed.
        HistoryEntry later = e;
        later.id = QUuid::createUuid();
        later.schedule = planned.addDays(30);
        later.servicePostId.clear();
        QVERIFY(window.record(later));

        const QDateTime made = QDateTime::currentDateTimeUtc().addSecs(-3600);
        service.held[cafe.profileKey] = {
            Fake::servicePost(u"svc-1"_s, e.caption, {u"instagram"_s}, u"pending"_s, made, planned),
            Fake::servicePost(u"svc-2"_s, u"Glühwein zum halben Preis"_s, {u"facebook"_s}, u"pending"_s, made,
                              elsewhere, Fake::TimeForm::text),
            Fake::servicePost(u"svc-paused"_s, u"Pause"_s, {u"facebook"_s}, u"paused"_s, made,
                              elsewhere.addSecs(600)),
        };
        service.held[QString()] = {
            Fake::servicePost(u"svc-3"_s, u"Neue Öffnungszeiten"_s, {u"linkedin"_s}, u"pending"_s, made,
                              account, Fake::TimeForm::text),
            Fake::servicePost(u"svc-sent"_s, u"Schon draußen"_s, {u"linkedin"_s}, u"success"_s,
                              QDateTime::currentDateTimeUtc().addSecs(-7200)),
        };
        service.routeHistory();
    }

    [[nodiscard]] QStringList span() const
    {
        const QDate first = day.toTimeZone(QTimeZone(zone)).date();
        return {u"--from"_s, first.addDays(-1).toString(Qt::ISODate), u"--to"_s,
                first.addDays(2).toString(Qt::ISODate)};
    }

private Q_SLOTS:
    void init() { test::resetUserState(); }
    void calendar_data();
    void calendar();
    void calendarWithoutService_data();
    void calendarWithoutService();
    void move_data();
    void move();
};

void TestLumenToolCalendar::calendar_data()
{
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QStringList>("posts"); // service id or, for an entry alone, "entry"
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("profiles"); // the profile keys asked, in order ("-": the account's own)

    QTest::newRow("every customer") << QStringList()
                                    << QStringList{u"svc-3"_s, u"svc-1"_s, u"svc-2"_s, u"svc-paused"_s}
                                    << QStringList{u"service"_s, u"both"_s, u"service"_s, u"service"_s}
                                    << QStringList{u"-"_s, u"PK-NORD"_s};
    QTest::newRow("one customer") << QStringList{u"--customer"_s, u"Café Nord"_s}
                                  << QStringList{u"svc-1"_s, u"svc-2"_s, u"svc-paused"_s}
                                  << QStringList{u"both"_s, u"service"_s, u"service"_s}
                                  << QStringList{u"PK-NORD"_s};
}

// The history's entry and the service's copy of it are one post; the posts made elsewhere stand
// beside it, read from either form of the service's time; each customer's posts asked with its key.
void TestLumenToolCalendar::calendar()
{
    QFETCH(QStringList, more);
    QFETCH(QStringList, posts);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, profiles);
    Fake service;
    arrange(service);

    const test::ToolRun out = run(QStringList{u"calendar"_s} + span() + more +
                                  QStringList{u"--api-root"_s, service.apiRoot().toString()});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.error, QString());
    const QList<QJsonObject> lines = test::jsonLines(out.output);
    QStringList ids;
    QStringList from;
    for (const QJsonObject &line : lines) {
        ids.append(line[u"postId"_s].toString());
        from.append(line[u"source"_s].toString());
    }
    QCOMPARE(ids, posts);
    QCOMPARE(from, sources);

    const QJsonObject both = lines.at(posts.indexOf(u"svc-1"_s));
    QCOMPARE(both[u"utc"_s].toString(), planned.toString(Qt::ISODate));
    QCOMPARE(both[u"local"_s].toString(), localText(planned));
    QCOMPARE(both[u"customer"_s].toString(), u"Café Nord"_s);
    QCOMPARE(both[u"text"_s].toString(), u"Adventsmarkt am Hafen"_s);
    QCOMPARE(both[u"entry"_s].toString(), entryId.toString(QUuid::WithoutBraces));
    QCOMPARE(both[u"channels"_s].toArray(),
             (QJsonArray{QJsonObject{{u"channel"_s, u"instagram"_s}, {u"state"_s, u"planned"_s}}}));
    const QJsonObject made = lines.at(posts.indexOf(u"svc-2"_s));
    QCOMPARE(made[u"utc"_s].toString(), elsewhere.toString(Qt::ISODate));
    QCOMPARE(made[u"customer"_s].toString(), u"Café Nord"_s);
    QVERIFY(made[u"entry"_s].isNull());
    QCOMPARE(made[u"channels"_s].toArray().first()[u"channel"_s].toString(), u"facebook"_s);
    if (posts.contains(u"svc-3"_s)) {
        const QJsonObject own = lines.first();
        QCOMPARE(own[u"utc"_s].toString(), account.toString(Qt::ISODate));
        QCOMPARE(own[u"customer"_s].toString(), QString());
    }

    QStringList asked;
    for (const Fake::Request &r : std::as_const(service.requests)) {
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, u"/api/history"_s);
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer KEY"));
        QVERIFY(r.query().hasQueryItem(u"startDate"_s));
        QVERIFY(r.query().hasQueryItem(u"endDate"_s));
        asked.append(r.has("Profile-Key") ? QString::fromUtf8(r.header("Profile-Key")) : u"-"_s);
    }
    QCOMPARE(asked, profiles);
}

void TestLumenToolCalendar::calendarWithoutService_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("error");

    QTest::newRow("unreachable") << QByteArray("KEY")
                                 << u"Posting-Dienst nicht erreichbar – nur die Beiträge dieses Rechners."_s;
    QTest::newRow("no key") << QByteArray()
                            << u"Ohne API-Schlüssel zeigt der Kalender nur die Beiträge dieses Rechners."_s;
}

// Without the service the history's posts are printed all the same, and the tool says why the rest
// is missing; neither is a failure.
void TestLumenToolCalendar::calendarWithoutService()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, error);
    Fake service;
    arrange(service);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString nowhere = u"http://127.0.0.1:%1/api"_s.arg(closed.serverPort());
    closed.close();

    const test::ToolRun out =
        run(QStringList{u"calendar"_s} + span() + QStringList{u"--api-root"_s, nowhere}, key);
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.error, error);
    const QList<QJsonObject> lines = test::jsonLines(out.output);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()[u"source"_s].toString(), u"history"_s);
    QCOMPARE(lines.first()[u"entry"_s].toString(), entryId.toString(QUuid::WithoutBraces));
    QCOMPARE(lines.first()[u"postId"_s].toString(), u"svc-1"_s);
    QCOMPARE(lines.first()[u"channels"_s].toArray().first()[u"state"_s].toString(), u"planned"_s);
}

void TestLumenToolCalendar::move_data()
{
    QTest::addColumn<QString>("post");       // "entry": the history entry's id; else the service's id
    QTest::addColumn<QString>("profileKey"); // where the service holds it
    QTest::addColumn<int>("hours");          // the new time, from the planned one
    QTest::addColumn<bool>("localTime");     // given without a zone
    QTest::addColumn<QString>("error");      // empty: moved
    QTest::addColumn<bool>("sent");          // whether the update went to the service

    QTest::newRow("entry, local time") << u"entry"_s << u"PK-NORD"_s << 2 << true << QString() << true;
    QTest::newRow("made elsewhere, UTC") << u"svc-2"_s << u"PK-NORD"_s << 3 << false << QString() << true;
    QTest::newRow("refused") << u"svc-paused"_s << u"PK-NORD"_s << 1 << false
                             << u"Only a scheduled post that is pending can be updated."_s << true;
    QTest::newRow("past time")
        << u"entry"_s << u"PK-NORD"_s << -24 * 20 << true
        << u"Der Zeitpunkt liegt in der Vergangenheit – der Posting-Dienst würde sofort "
           "veröffentlichen."_s
        << false;
    QTest::newRow("sent already") << u"svc-sent"_s << QString() << 1 << false
                                  << u"Nur geplante Beiträge lassen sich verschieben."_s << false;
    QTest::newRow("unknown id") << u"svc-none"_s << QString() << 1 << false
                                << u"Diesen Beitrag gibt es im Kalender nicht: „svc-none“."_s << false;
}

// A planned post moves at the service first, then in the history; a refusal, a past time or a post
// that is not planned leaves both as they were.
void TestLumenToolCalendar::move()
{
    QFETCH(QString, post);
    QFETCH(QString, profileKey);
    QFETCH(int, hours);
    QFETCH(bool, localTime);
    QFETCH(QString, error);
    QFETCH(bool, sent);
    Fake service;
    arrange(service);
    const QString id = post == "entry"_L1 ? entryId.toString(QUuid::WithoutBraces) : post;
    const QString serviceId = post == "entry"_L1 ? u"svc-1"_s : post;
    const QDateTime before = heldTime(service, profileKey, serviceId);
    const QDateTime target = planned.addSecs(3600 * hours);
    const QString to = localTime ? target.toTimeZone(QTimeZone(zone)).toString(u"yyyy-MM-dd'T'HH:mm"_s)
                                 : target.toString(Qt::ISODate);
    service.requests.clear();

    const test::ToolRun out =
        run({u"move"_s, id, u"--to"_s, to, u"--api-root"_s, service.apiRoot().toString()});
    QCOMPARE(out.error, error);
    QCOMPARE(out.exitCode, error.isEmpty() ? 0 : 1);
    QList<Fake::Request> updates;
    for (const Fake::Request &r : std::as_const(service.requests)) {
        if (r.method == "PATCH")
            updates.append(r);
    }
    QCOMPARE(updates.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(updates.first().path, u"/api/post"_s);
        QCOMPARE(updates.first().header("Profile-Key"), profileKey.toUtf8());
        QCOMPARE(updates.first().json(),
                 (QJsonObject{{u"id"_s, serviceId}, {u"scheduleDate"_s, target.toString(Qt::ISODate)}}));
    }

    const bool moved = error.isEmpty();
    if (moved)
        QCOMPARE(out.json, (QJsonObject{{u"scheduleDate"_s, target.toUTC().toString(Qt::ISODate)}}));
    if (!before.isValid())
        return;
    QCOMPARE(heldTime(service, profileKey, serviceId), moved ? target : before);
    const HistoryStore history(HistoryStore::defaultPath(), HistoryStore::Role::reader);
    const std::optional<HistoryEntry> entry = history.entry(entryId);
    QVERIFY(entry);
    QVERIFY(entry->schedule);
    QCOMPARE(*entry->schedule, moved && post == "entry"_L1 ? target : planned);
    // Its form stays the service's: a time given as text is still text.
    if (serviceId == u"svc-2"_s) {
        const auto held = service.held.value(profileKey);
        QVERIFY(std::any_of(held.cbegin(), held.cend(), [](const QJsonObject &p) {
            return p.value(u"id"_s).toString() == u"svc-2"_s && p.value(u"scheduleDate"_s).isString();
        }));
    }
}

LUMEN_TEST_MAIN(TestLumenToolCalendar)

#include "tst_lumentoolcalendar.moc"
