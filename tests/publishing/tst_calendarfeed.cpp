#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "TestEnvironment.h"

#include "app/CalendarFeed.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Secrets.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;
using State = CalendarPost::State;

namespace {

QByteArray quoted(const char *withSingleQuotes)
{
    return QByteArray(withSingleQuotes).replace('\'', '"');
}

const QDateTime monday(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);

HistoryEntry planned(const QString &caption, const QDateTime &when, const QString &serviceId,
                     std::optional<QUuid> customer = std::nullopt, const QString &customerName = {})
{
    HistoryEntry e;
    e.created = when.addDays(-3);
    e.caption = caption;
    e.channels = {Channel::instagram, Channel::facebook};
    e.requestChannels = e.channels;
    e.schedule = when;
    e.state = HistoryEntry::State::done;
    e.servicePostId = serviceId;
    e.customerId = customer;
    e.customerName = customerName;
    e.idempotencyKey = u"key-"_s + serviceId;
    e.profileProof = e.profileProofFor(QString());
    e.outcomes = {{u"instagram"_s, true, {}, {}, {}}, {u"facebook"_s, true, {}, {}, {}}};
    return e;
}

Ayrshare::ServicePost servicePost(const QString &id, const QString &status, const QDateTime &when,
                                  const QString &profileKey = {})
{
    Ayrshare::ServicePost p;
    p.id = id;
    p.text = u"Vom Dienst"_s;
    p.channels = {Channel::instagram, Channel::facebook};
    p.status = status;
    p.schedule = when;
    p.created = when.addDays(-1);
    p.profileKey = profileKey;
    return p;
}

} // namespace

// The calendar's posts: the service's history read in both of its time forms, merged with the
// history's entries by the service's id, read in the background; and a planned post moved at the
// service first, the history only after it agreed.
class TestCalendarFeed : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QNetworkAccessManager network;
    std::unique_ptr<Fake> service;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;
    std::shared_ptr<test::MemoryCredentialStore> credentials;
    QDateTime now = monday.addDays(1); // Tuesday of that week

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        const QString path = folder.filePath(u"verlauf-%1.sqlite3"_s.arg(QUuid::createUuid().toString(QUuid::Id128)));
        credentials = std::make_shared<test::MemoryCredentialStore>();
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        Secrets::install(credentials);
        service = std::make_unique<Fake>();
        history = std::make_unique<HistoryStore>(path);
        PublishStore::Services services;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.history = history.get();
        services.clock = [this] { return now; };
        store = std::make_unique<PublishStore>(services);
    }

    void cleanup()
    {
        store.reset();
        history.reset();
        service.reset();
    }

    void readsBothTimeForms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QDateTime>("when");
        const QDateTime at(QDate(2026, 12, 17), QTime(17, 0), Qt::UTC);
        QTest::newRow("an object with utc")
            << quoted("{'history': [{'id': 'a', 'post': 'x', 'platforms': ['instagram'], 'status': 'pending', "
                      "'created': '2026-12-10T09:00:00Z', 'scheduleDate': {'_seconds': 1, '_nanoseconds': 0, "
                      "'utc': '2026-12-17T17:00:00Z'}}]}")
            << at;
        QTest::newRow("an object of seconds")
            << quoted("{'history': [{'id': 'a', 'platforms': ['instagram'], 'status': 'pending', "
                      "'scheduleDate': {'_seconds': 1797526800, '_nanoseconds': 0}}]}")
            << at;
        QTest::newRow("a string") << quoted("[{'id': 'a', 'platforms': ['instagram'], 'status': 'pending', "
                                            "'scheduleDate': '2026-12-17T17:00:00.000Z'}]")
                                  << at;
        QTest::newRow("sent at once: its time of making")
            << quoted("{'history': [{'id': 'a', 'platforms': ['instagram'], 'status': 'success', "
                      "'created': '2026-12-17T17:00:00Z'}]}")
            << at;
    }

    void readsBothTimeForms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QDateTime, when);
        const QList<Ayrshare::ServicePost> posts = Ayrshare::readHistory(body);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().when(), when);
        QCOMPARE(posts.first().channels, QList<Channel>{Channel::instagram});
    }

    void readsWhatFailedAndSkipsWhatIsNoPost()
    {
        const QList<Ayrshare::ServicePost> posts = Ayrshare::readHistory(quoted(
            "{'history': [{'post': 'no id', 'created': '2026-12-17T17:00:00Z'},"
            " {'id': 'b', 'platforms': ['instagram', 'facebook', 'myspace'], 'status': 'error', "
            "  'created': '2026-12-17T17:00:00Z', 'errors': [{'platform': 'facebook', 'message': 'nope'}]},"
            " {'id': 'c', 'platforms': ['instagram']}]}"));
        QCOMPARE(posts.size(), 1); // no id, and no time at all: nothing to place
        QCOMPARE(posts.first().channels, (QList<Channel>{Channel::instagram, Channel::facebook}));
        QCOMPARE(posts.first().failed, QList<Channel>{Channel::facebook});
    }

    void mergesByTheServicesId()
    {
        Profile cafe;
        cafe.id = QUuid::createUuid();
        cafe.name = u"Café Nord"_s;
        cafe.profileKey = u"PK-CAFE"_s;
        const QDateTime thursday = monday.addDays(3).addSecs(17 * 3600);
        const QList<HistoryEntry> entries{
            planned(u"Hier geplant"_s, thursday, u"svc-1"_s, cafe.id, cafe.name),
            planned(u"Vergangen"_s, monday.addSecs(9 * 3600), u"svc-2"_s),
            planned(u"Beim Dienst gelöscht"_s, thursday, u"svc-3"_s),
        };
        HistoryEntry cut = planned(u"Unterbrochen"_s, thursday, {});
        cut.schedule.reset();
        cut.created = monday.addSecs(12 * 3600);
        cut.state = HistoryEntry::State::interrupted;
        Ayrshare::ServicePost moved = servicePost(u"svc-1"_s, u"pending"_s, thursday.addSecs(3600), u"PK-CAFE"_s);
        Ayrshare::ServicePost elsewhere = servicePost(u"svc-9"_s, u"pending"_s, thursday, u"PK-CAFE"_s);
        Ayrshare::ServicePost failed = servicePost(u"svc-2"_s, u"error"_s, monday.addSecs(9 * 3600));
        failed.failed = {Channel::facebook};
        const QList<CalendarPost> posts =
            mergeCalendar(entries + QList<HistoryEntry>{cut},
                          {moved, elsewhere, failed, servicePost(u"svc-3"_s, u"deleted"_s, thursday)}, {cafe}, now);

        QCOMPARE(posts.size(), 4); // the same post once, the deleted one gone
        QCOMPARE(posts[0].text, u"Vergangen"_s);
        QCOMPARE(posts[0].source, CalendarPost::Source::both);
        QCOMPARE(posts[0].channels, (QList<std::pair<Channel, State>>{{Channel::instagram, State::sent},
                                                                      {Channel::facebook, State::failed}}));
        QCOMPARE(posts[1].text, u"Unterbrochen"_s);
        QCOMPARE(posts[1].state(), State::interrupted);
        QCOMPARE(posts[2].text, u"Vom Dienst"_s); // made elsewhere, named by its profile
        QCOMPARE(posts[2].source, CalendarPost::Source::service);
        QCOMPARE(posts[2].customerName, u"Café Nord"_s);
        QVERIFY(posts[2].movable());
        QCOMPARE(posts[3].text, u"Hier geplant"_s);
        QCOMPARE(posts[3].when, thursday.addSecs(3600)); // the service's time stands
        QCOMPARE(posts[3].profileKey, u"PK-CAFE"_s);
        QVERIFY(posts[3].movable());
        QCOMPARE(CalendarPost::stateName(posts[3].state()), u"geplant"_s);
    }

    // The local posts at once; the service's for the account and each customer's profile in the
    // background; a service that cannot be reached leaves the local ones with a quiet note.
    void readsLocalAtOnceAndTheServiceBeside()
    {
        store->addProfile(u"Café Nord"_s, u"PK-CAFE"_s);
        const QDateTime thursday = monday.addDays(3).addSecs(17 * 3600);
        QVERIFY(history->record(planned(u"Lokal"_s, thursday, u"svc-1"_s)));
        service->enqueue(Fake::Reply::json(200, quoted("{'history': [{'id': 'svc-1', 'platforms': ['instagram'], "
                                                       "'status': 'pending', 'scheduleDate': '2026-12-17T17:00:00Z'}]}")));
        service->enqueue(Fake::Reply::json(200, quoted("{'history': [{'id': 'svc-7', 'post': 'Kunde', 'platforms': "
                                                       "['facebook'], 'status': 'pending', "
                                                       "'scheduleDate': '2026-12-18T08:00:00Z'}]}")));
        CalendarFeed feed(*store);
        feed.setSpan(monday, monday.addDays(7));
        QCOMPARE(feed.posts().size(), 1); // at once, before any answer
        QTRY_VERIFY(!feed.loading() && feed.posts().size() == 2);
        QCOMPARE(feed.posts()[0].source, CalendarPost::Source::both);
        QCOMPARE(feed.posts()[1].customerName, u"Café Nord"_s);
        QVERIFY(feed.note().isEmpty());
        QCOMPARE(service->requests.size(), 2);
        QCOMPARE(service->requests[0].path, u"/api/history"_s);
        QVERIFY(!service->requests[0].has("Profile-Key"));
        QCOMPARE(service->requests[1].header("Profile-Key"), QByteArray("PK-CAFE"));
        QCOMPARE(service->requests[0].query().queryItemValue(u"endDate"_s, QUrl::FullyDecoded), u"2026-12-21T00:00:00Z"_s);

        // Closed twice: the network layer asks a second time on its own.
        service->enqueue(Fake::Reply::closeConnection());
        service->enqueue(Fake::Reply::closeConnection());
        feed.refresh();
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(feed.note(), u"Posting-Dienst nicht erreichbar – nur die Beiträge dieses Rechners."_s);
        QCOMPARE(feed.posts().size(), 2); // what the last answer said stays
        // The span asked anew, and the service still away.
        service->enqueue(Fake::Reply::closeConnection());
        service->enqueue(Fake::Reply::closeConnection());
        feed.setSpan(monday, monday.addDays(7));
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(feed.posts().size(), 1);
    }

    // A colleague's window moved the post (the service agreed, their history says so): this
    // calendar, told of the change, shows the new time, not the one the service said before.
    void aMoveElsewhereOutdatesTheServicesEarlierAnswer()
    {
        const QDateTime thursday = monday.addDays(3).addSecs(17 * 3600);
        const HistoryEntry entry = planned(u"Lokal"_s, thursday, u"svc-1"_s);
        QVERIFY(history->record(entry));
        service->enqueue(Fake::Reply::json(200, quoted("{'history': [{'id': 'svc-1', 'platforms': ['instagram', "
                                                       "'facebook'], 'status': 'pending', "
                                                       "'scheduleDate': '2026-12-17T17:00:00Z'}]}")));
        CalendarFeed feed(*store);
        feed.setSpan(monday, monday.addDays(7));
        QTRY_VERIFY(!feed.loading() && feed.posts().first().source == CalendarPost::Source::both);
        QCOMPARE(feed.posts().first().when, thursday);

        const QDateTime friday = thursday.addDays(1);
        QVERIFY(history->rescheduled(entry.id, friday)); // as the colleague's window wrote it
        Q_EMIT store->historyChanged();
        QCOMPARE(feed.posts().size(), 1);
        QCOMPARE(feed.posts().first().when, friday);

        // Read again, the service's word stands: here it was moved once more in its own web page.
        service->enqueue(Fake::Reply::json(200, quoted("{'history': [{'id': 'svc-1', 'platforms': ['instagram', "
                                                       "'facebook'], 'status': 'pending', "
                                                       "'scheduleDate': '2026-12-19T09:00:00Z'}]}")));
        feed.refresh();
        QTRY_VERIFY(!feed.loading() && feed.posts().first().when != friday);
        QCOMPARE(feed.posts().first().when, QDateTime(QDate(2026, 12, 19), QTime(9, 0), Qt::UTC));
        Q_EMIT store->historyChanged(); // nothing new in the history: the service's answer stays
        QCOMPARE(feed.posts().first().when, QDateTime(QDate(2026, 12, 19), QTime(9, 0), Qt::UTC));

        // An answer read before a colleague's move and arriving after it does not undo the move.
        service->enqueue(Fake::Reply::json(200,
                                           quoted("{'history': [{'id': 'svc-1', 'platforms': ['instagram', "
                                                  "'facebook'], 'status': 'pending', "
                                                  "'scheduleDate': '2026-12-19T09:00:00Z'}]}"),
                                           300));
        feed.refresh();
        QTRY_VERIFY(service->requests.size() == 3);
        const QDateTime sunday(QDate(2026, 12, 20), QTime(11, 0), Qt::UTC);
        QVERIFY(history->rescheduled(entry.id, sunday));
        Q_EMIT store->historyChanged();
        QCOMPARE(feed.posts().first().when, sunday);
        QTRY_VERIFY(!feed.loading());
        QCOMPARE(feed.posts().first().when, sunday);
    }

    // An answer for a span left before it came is dropped.
    void aLateAnswerIsDropped()
    {
        service->enqueue(Fake::Reply::json(200, quoted("{'history': [{'id': 'old', 'platforms': ['instagram'], "
                                                       "'status': 'pending', 'scheduleDate': '2026-12-17T17:00:00Z'}]}"),
                                           300));
        service->enqueue(Fake::Reply::json(200, quoted("{'history': []}")));
        CalendarFeed feed(*store);
        feed.setSpan(monday, monday.addDays(7));
        feed.setSpan(monday.addDays(7), monday.addDays(14));
        QTRY_VERIFY(!feed.loading() && service->requests.size() == 2);
        QTest::qWait(400);
        QVERIFY(feed.posts().isEmpty());
    }

    void moving_data()
    {
        QTest::addColumn<int>("hoursFromNow");
        QTest::addColumn<QByteArray>("answer"); // empty: nothing may be sent
        QTest::addColumn<QString>("refusal");   // empty: moved
        QTest::newRow("agreed") << 48 << quoted("{'status': 'success', 'id': 'svc-1'}") << QString();
        QTest::newRow("refused") << 48
                                 << quoted("{'status': 'error', 'message': 'Post is not in pending status.'}")
                                 << u"Post is not in pending status."_s;
        QTest::newRow("in the past") << -1 << QByteArray()
                                     << u"Der Zeitpunkt liegt in der Vergangenheit – der Posting-Dienst würde "
                                        "sofort veröffentlichen."_s;
    }

    void moving()
    {
        QFETCH(int, hoursFromNow);
        QFETCH(QByteArray, answer);
        QFETCH(QString, refusal);
        const QDateTime was = now.addDays(2);
        const HistoryEntry entry = planned(u"Zu verschieben"_s, was, u"svc-1"_s);
        QVERIFY(history->record(entry));
        credentials->items.remove(Secrets::apiKeyEntry.toString());
        Secrets::install(credentials);
        CalendarFeed feed(*store); // without a key: the local posts only, nothing asked
        feed.setSpan(monday, monday.addDays(7));
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        Secrets::install(credentials);
        QCOMPARE(feed.posts().size(), 1);
        if (!answer.isEmpty())
            service->enqueue(Fake::Reply::json(answer.contains("error") ? 400 : 200, answer));
        const QDateTime target = now.addSecs(hoursFromNow * 3600);
        auto moving = feed.move(feed.posts().first(), target);
        const std::optional<QString> result = QCoro::waitFor(std::move(moving));
        QCOMPARE(result.value_or(QString()), refusal);
        if (answer.isEmpty()) {
            QVERIFY(service->requests.isEmpty());
        } else {
            QCOMPARE(service->requests.size(), 1);
            QCOMPARE(service->requests.first().method, QByteArray("PATCH"));
            QCOMPARE(service->requests.first().json(),
                     QJsonObject({{u"id"_s, u"svc-1"_s}, {u"scheduleDate"_s, target.toString(Qt::ISODate)}}));
        }
        const QDateTime kept = *history->entry(entry.id)->schedule;
        QCOMPARE(kept, refusal.isEmpty() ? target : was);
        QCOMPARE(feed.posts().first().when, refusal.isEmpty() ? target : was);
    }

    // The calendar closed while the service answers: what the service agreed to is in the history.
    void aMoveAnsweredAfterTheCalendarClosedIsKept()
    {
        const HistoryEntry entry = planned(u"Zu verschieben"_s, now.addDays(2), u"svc-1"_s);
        QVERIFY(history->record(entry));
        service->enqueue(Fake::Reply::json(200, quoted("{'history': []}")));
        service->enqueue(Fake::Reply::json(200, quoted("{'status': 'success', 'id': 'svc-1'}"), 300));
        auto feed = std::make_unique<CalendarFeed>(*store);
        feed->setSpan(monday, monday.addDays(7));
        QTRY_VERIFY(!feed->loading());
        const QDateTime target = now.addDays(3);
        feed->move(feed->posts().first(), target);
        QTRY_COMPARE(service->requests.size(), 2);
        feed.reset();
        QTRY_COMPARE(*history->entry(entry.id)->schedule, target);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestCalendarFeed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendarfeed.moc"
