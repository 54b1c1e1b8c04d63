#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "model/ProfileFile.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

class TestConnectionStatus : public QObject
{
    Q_OBJECT

    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    // Declared before the store and so destroyed after it: members go in reverse order, and the
    // store talks to this service.
    std::unique_ptr<Fake> service;
    std::unique_ptr<PublishStore> store;
    QList<Profile> customers;

    // Runs one check to its end.
    void refresh()
    {
        store->refreshConnections();
        QTRY_VERIFY(!store->checkingConnections());
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        Secrets::set(u"KEY"_s, u"ayrshare.key"_s);
        Profile withKey = Profile::starter().first();
        // Both customers derive from the same starter profile; without new ids select() could not
        // tell them apart.
        withKey.id = QUuid::createUuid();
        withKey.name = u"Mit Schlüssel"_s;
        withKey.profileKey = u"PK-7"_s;
        Profile without = withKey;
        without.id = QUuid::createUuid();
        without.name = u"Ohne"_s;
        without.profileKey.clear();
        customers = {withKey, without};
        QFile file(ProfileFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The store gets the customers through this file, not through its Services, so it is
        // written before the store is built.
        file.write(encodeProfiles(customers));
        file.close();

        service = std::make_unique<Fake>();
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        store = std::make_unique<PublishStore>(services);
        desktop.opened.clear();
    }

    void withoutKeyNothingIsAsked()
    {
        Secrets::set(QString(), u"ayrshare.key"_s);
        // A preset set shows that the check drops old knowledge even when it sends nothing and the
        // flag does not move.
        store->setConnected(QSet<QString>{u"instagram"_s});
        QSignalSpy checking(store.get(), &PublishStore::checkingConnectionsChanged);
        refresh();
        QCOMPARE(store->connected(), std::nullopt);
        QCOMPARE(checking.size(), 0);
        QVERIFY(service->requests.isEmpty());
    }

    void answersBecomeTheSet_data()
    {
        QTest::addColumn<Fake::Reply>("reply");
        QTest::addColumn<std::optional<QSet<QString>>>("expected");
        using R = Fake::Reply;
        // The duplicate instagram collapses: three names in the answer give a set of two.
        QTest::newRow("accounts") << R::json(
                                         200,
                                         R"({"activeSocialAccounts": ["instagram", "twitter", "instagram"]})")
                                  << std::optional(QSet<QString>{u"instagram"_s, u"twitter"_s});
        QTest::newRow("missing list: nothing connected")
            << R::json(200, "{}") << std::optional(QSet<QString>());
        // From here on the answers say nothing about the accounts, so the result is unknown rather
        // than empty.
        QTest::newRow("refused key") << R::json(401, "{}") << std::optional<QSet<QString>>();
        QTest::newRow("server error") << R::text(503, "<html/>") << std::optional<QSet<QString>>();
        QTest::newRow("unreadable") << R::text(200, "nope") << std::optional<QSet<QString>>();
        QTest::newRow("connection closed") << R::closeConnection() << std::optional<QSet<QString>>();
    }

    void answersBecomeTheSet()
    {
        QFETCH(Fake::Reply, reply);
        QFETCH(std::optional<QSet<QString>>, expected);
        for (int i = 0; i < 3; ++i)
            service->enqueue(reply);
        store->setConnected(QSet<QString>{u"stale"_s});
        store->report(u"vorher"_s, PublishStore::StatusKind::info);
        QSignalSpy checking(store.get(), &PublishStore::checkingConnectionsChanged);
        refresh();
        QCOMPARE(store->connected(), expected);
        QCOMPARE(checking.size(), 2);           // on, then off
        QCOMPARE(store->status(), u"vorher"_s); // failures are not reported
        QCOMPARE(service->requests.first().header("Profile-Key"), QByteArray("PK-7"));
    }

    void profileKeyFollowsTheCurrentCustomer()
    {
        service->enqueue(Fake::Reply::json(200, "{}"));
        store->select(customers[1].id); // the check starts after select() returns
        // Waiting for the request comes first: right after select() the flag is still down, and
        // waiting on it alone would pass too early.
        QTRY_COMPARE(service->requests.size(), 1);
        QTRY_VERIFY(!store->checkingConnections());
        QVERIFY(!service->requests[0].has("Profile-Key"));
        QCOMPARE(service->requests[0].header("Authorization"), QByteArray("Bearer KEY"));

        service->enqueue(Fake::Reply::json(200, "{}"));
        store->select(customers[0].id);
        QTRY_COMPARE(service->requests.size(), 2);
        QCOMPARE(service->requests[1].header("Profile-Key"), QByteArray("PK-7"));
    }

    void lastAnswerWins()
    {
        // Held back 400 ms, so the second answer overtakes it and the wait below has time to see
        // twitter before instagram replaces it.
        service->enqueue(Fake::Reply::json(200, R"({"activeSocialAccounts": ["instagram"]})", 400));
        service->enqueue(Fake::Reply::json(200, R"({"activeSocialAccounts": ["twitter"]})"));
        store->refreshConnections();
        // The first request must have arrived before the second check starts, or the two could
        // swap replies.
        QTRY_COMPARE(service->requests.size(), 1);
        store->refreshConnections();
        // The second check answers first; the first one finishes the flag and then wins.
        QTRY_COMPARE(store->connected(), std::optional(QSet<QString>{u"twitter"_s}));
        // The flag is already down although the slow first answer is still to come, so a lowered
        // flag does not mean the set is final.
        QVERIFY(!store->checkingConnections());
        QTRY_COMPARE(store->connected(), std::optional(QSet<QString>{u"instagram"_s}));
    }

    void openConnectPage()
    {
        store->openConnectPage();
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(u"https://app.ayrshare.com/"_s)});
        QCOMPARE(store->status(),
                 u"Bei Ayrshare unter „Social Accounts“ jede Plattform einmal anmelden. Danach hier "
                 u"zurück – der Status aktualisiert sich."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::info);
    }
};

LUMEN_TEST_MAIN(TestConnectionStatus)
#include "tst_connectionstatus.moc"
