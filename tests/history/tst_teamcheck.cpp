// "Verbindung prüfen" against the real server: one German sentence for what worked or what did not.
#include "TestEnvironment.h"
#include "TestPostgres.h"

#include "history/HistoryStore.h"
#include "history/TeamCheck.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestTeamCheck : public QObject
{
    Q_OBJECT

    test::TestPostgres server;

private Q_SLOTS:
    // Settings that cannot work are refused before anything goes over the network.
    void settingsThatCannotWork_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sentence"); // empty: allowed
        QTest::newRow("TLS to any server") << u"db.agentur.example"_s << u"verify-full"_s << u"team"_s << QString();
        QTest::newRow("no TLS to another computer")
            << u"db.agentur.example"_s << u"disable"_s << u"team"_s
            << u"Ohne Verschlüsselung verbindet Lumen Publish nur mit einem Server auf diesem Rechner."_s;
        QTest::newRow("TLS if offered is not enough elsewhere")
            << u"10.0.0.5"_s << u"prefer"_s << u"team"_s
            << u"Ohne Verschlüsselung verbindet Lumen Publish nur mit einem Server auf diesem Rechner."_s;
        QTest::newRow("no TLS on loopback") << u"127.0.0.1"_s << u"disable"_s << u"team"_s << QString();
        QTest::newRow("no TLS on IPv6 loopback") << u"::1"_s << u"disable"_s << u"team"_s << QString();
        QTest::newRow("no TLS through a socket") << u"/run/postgresql"_s << u"disable"_s << u"team"_s << QString();
        QTest::newRow("an unknown mode") << u"localhost"_s << u"verify-all"_s << u"team"_s
                                         << u"Die Verschlüsselung „verify-all“ gibt es nicht."_s;
        QTest::newRow("no database") << u"localhost"_s << u"verify-full"_s << QString()
                                     << u"Es ist keine Datenbank eingetragen."_s;
    }
    void settingsThatCannotWork()
    {
        QFETCH(QString, host);
        QFETCH(QString, sslMode);
        QFETCH(QString, database);
        QFETCH(QString, sentence);
        TeamDatabase team;
        team.host = host;
        team.sslMode = sslMode;
        team.database = database;
        team.user = u"anna"_s;
        QCOMPARE(team.problem().value_or(QString()), sentence);
    }

    void whatTheServerSays_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sentence"); // a part of it
        QTest::newRow("a new team database") << u""_s << true << u"beim ersten Sichern eingerichtet"_s;
        QTest::newRow("a team database in use") << u"in use"_s << true << u"ist bereit"_s;
        QTest::newRow("wrong password") << u"password"_s << false << u"Benutzer „lumen“ oder Passwort stimmen nicht."_s;
        QTest::newRow("certificate for another name")
            << u"address"_s << false << u"Dem Zertifikat des Servers wird nicht vertraut"_s;
        QTest::newRow("database missing") << u"database"_s << false << u"Die Datenbank „gibt_es_nicht“ gibt es"_s;
        QTest::newRow("nobody listening") << u"port"_s << false << u"nicht erreichbar"_s;
        QTest::newRow("newer schema") << u"newer"_s << false << u"neueren Version von Lumen Publish"_s;
        QTest::newRow("not UTF-8") << u"encoding"_s << false << u"nicht als UTF-8"_s;
    }
    void whatTheServerSays()
    {
        LUMEN_REQUIRE_POSTGRES();
        QFETCH(QString, fault);
        QFETCH(bool, ok);
        QFETCH(QString, sentence);
        TeamDatabase team = server.freshDatabase();
        QVERIFY(team.isOn());
        QString password = test::TestPostgres::password();
        if (fault == u"in use"_s || fault == u"newer"_s) {
            HistoryStore store(team, password);
            QVERIFY2(store.isWritable(), qPrintable(store.notice()));
        }
        if (fault == u"newer"_s)
            QVERIFY(test::TestPostgres::execute(team, {u"UPDATE schema_version SET version = version + 1"_s}));
        if (fault == u"password"_s)
            password += u"-falsch"_s;
        if (fault == u"address"_s)
            team.host = u"127.0.0.1"_s; // the certificate names localhost only
        if (fault == u"database"_s)
            team.database = u"gibt_es_nicht"_s;
        if (fault == u"port"_s) {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost));
            team.port = free.serverPort();
        }
        if (fault == u"encoding"_s) {
            TeamDatabase admin = test::TestPostgres::server();
            const QString name = team.database + u"_ascii"_s;
            QVERIFY(test::TestPostgres::execute(
                admin, {u"CREATE DATABASE \"%1\" ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"_s.arg(name)}));
            team.database = name;
        }
        const TeamCheck::Result result = TeamCheck::check(team, password);
        QVERIFY2(result.sentence.contains(sentence), qPrintable(result.sentence));
        QCOMPARE(result.ok, ok);
        // The history opened with the same settings says the same.
        if (!ok) {
            HistoryStore store(team, password);
            QVERIFY(!store.isOpen());
            QCOMPARE(store.notice(), result.sentence);
        }
        if (fault == u"encoding"_s) {
            TeamDatabase admin = test::TestPostgres::server();
            QVERIFY(test::TestPostgres::execute(admin, {u"DROP DATABASE \"%1\""_s.arg(team.database)}));
        }
    }
};

LUMEN_TEST_MAIN(TestTeamCheck)
#include "tst_teamcheck.moc"
