// lumen-tool beside a team: the customers of the team or of the file, taking this computer's
// customers into the team, and "resend" claiming an interrupted run, so that two tools started at the
// same moment send one posting request.
#include "FakePostingService.h"
#include "TestEnvironment.h"
#include "TestPostgres.h"
#include "ToolRun.h"

#include "history/HistoryStore.h"
#include "model/ProfileFile.h"
#include "model/UserDefaults.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

Q_DECLARE_METATYPE(HistoryStore::Engine)

namespace {

Profile customer(const QString &name, const QString &key = {})
{
    Profile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.channels = {Channel::instagram};
    p.profileKey = key;
    return p;
}

} // namespace

class TestLumenToolTeam : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPostgres> server;
    TeamDatabase team; // on for the cases against the server

    QList<std::pair<QString, QString>> environment() const
    {
        return {{u"LUMEN_TEAM_PASSWORD"_s, test::TestPostgres::password()}};
    }

    std::unique_ptr<HistoryStore> history()
    {
        return team.isOn() ? std::make_unique<HistoryStore>(team, test::TestPostgres::password())
                           : std::make_unique<HistoryStore>();
    }

private Q_SLOTS:
    void initTestCase() { server = std::make_unique<test::TestPostgres>(); }
    void cleanupTestCase() { server.reset(); }

    void init()
    {
        test::resetUserState();
        team = {};
        if (QTest::currentDataTag() && QByteArray(QTest::currentDataTag()) == "postgres") {
            LUMEN_REQUIRE_POSTGRES();
            team = server->freshDatabase();
            QVERIFY(team.isOn());
            team.member = u"Anna Berg"_s;
            team.toUserDefaults();
        }
    }

    // The customers: the file's without a team; with one, the team's, whose keys stay on the
    // computers they were typed on; "team push-customers" takes the file's into the team once.
    void customers_data()
    {
        QTest::addColumn<bool>("teamOn");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void customers()
    {
        QFETCH(bool, teamOn);
        QVERIFY(ProfileFile().write({customer(u"Café Nord"_s, u"PK-1"_s), customer(u"Fennelhaus"_s)}));
        const QString tool = QStringLiteral(LUMEN_TOOL_PATH);
        if (!teamOn) {
            const test::ToolRun listed = test::ToolRun::of(tool, {u"customers"_s}, {});
            QCOMPARE(listed.exitCode, 0);
            const QList<QJsonObject> lines = test::jsonLines(listed.output);
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.first().value(u"name"_s).toString(), u"Café Nord"_s);
            const test::ToolRun refused = test::ToolRun::of(tool, {u"team"_s, u"push-customers"_s}, {});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.error.contains(u"keine Team-Datenbank"_s), qPrintable(refused.error));
            return;
        }
        const test::ToolRun pushed = test::ToolRun::of(tool, {u"team"_s, u"push-customers"_s}, {}, environment());
        QVERIFY2(pushed.exitCode == 0, qPrintable(pushed.error));
        QCOMPARE(pushed.json, (QJsonObject{{u"added"_s, 2}, {u"skipped"_s, 0}}));
        const test::ToolRun again = test::ToolRun::of(tool, {u"team"_s, u"push-customers"_s}, {}, environment());
        QCOMPARE(again.json, (QJsonObject{{u"added"_s, 0}, {u"skipped"_s, 2}}));

        const test::ToolRun listed = test::ToolRun::of(tool, {u"customers"_s}, {}, environment());
        QVERIFY2(listed.exitCode == 0, qPrintable(listed.error));
        const QList<QJsonObject> lines = test::jsonLines(listed.output);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().value(u"name"_s).toString(), u"Café Nord"_s);
        QCOMPARE(lines.first().value(u"profileKey"_s).toString(), QString());
        QCOMPARE(lines.first().value(u"hasProfileKey"_s).toBool(), true);
        QCOMPARE(lines.last().value(u"hasProfileKey"_s).toBool(), false);
        QCOMPARE(lines.first().value(u"changedBy"_s).toString(), u"Anna Berg"_s);

        // A wrong password: the server's refusal in one sentence.
        const test::ToolRun wrong = test::ToolRun::of(tool, {u"customers"_s}, {}, {{u"LUMEN_TEAM_PASSWORD"_s, u"falsch"_s}});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.error.contains(u"oder Passwort stimmen nicht"_s), qPrintable(wrong.error));
    }

    // Two "resend" started at the same moment on one interrupted run: one posting request, one tool
    // reports the results, the other who is sending it.
    void twoResendsSendOnce_data()
    {
        QTest::addColumn<HistoryStore::Engine>("engine");
        QTest::newRow("sqlite") << HistoryStore::Engine::sqlite;
        QTest::newRow("postgres") << HistoryStore::Engine::postgres;
    }
    void twoResendsSendOnce()
    {
        HistoryEntry cut;
        cut.created = QDateTime::currentDateTimeUtc();
        cut.caption = u"Unterbrochen 🥨"_s;
        cut.channels = {Channel::instagram};
        cut.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        cut.state = HistoryEntry::State::interrupted;
        {
            const auto store = history();
            QVERIFY2(store->record(cut), qPrintable(store->lastError() + store->notice()));
        }
        Fake service;
        int posts = 0;
        service.route = [&posts](const Fake::Request &r) -> std::optional<Fake::Reply> {
            if (r.path.endsWith(u"/post"_s)) {
                ++posts;
                // Slow enough that the second tool's claim comes while the first one's request is out.
                return Fake::Reply::json(200, R"({"status": "success", "id": "svc-1", "postIds": [{"platform": )"
                                              R"("instagram", "status": "success", "id": "ig-1", "postUrl": )"
                                              R"("https://ig/1"}]})",
                                         500);
            }
            return std::nullopt;
        };

        QList<std::shared_ptr<QProcess>> tools;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMEN_API_KEY"_s, u"KEY"_s);
        env.insert(u"LUMEN_TEAM_PASSWORD"_s, test::TestPostgres::password());
        for (int i = 0; i < 2; ++i) {
            auto tool = std::make_shared<QProcess>();
            tool->setProcessEnvironment(env);
            tools.append(tool);
        }
        for (const auto &tool : tools)
            tool->start(QStringLiteral(LUMEN_TOOL_PATH), {u"resend"_s, cut.id.toString(QUuid::WithoutBraces),
                                                         u"--api-root"_s, service.apiRoot().toString()});
        for (const auto &tool : tools)
            QTRY_VERIFY_WITH_TIMEOUT(tool->state() == QProcess::NotRunning, 30000);
        QList<int> codes;
        QStringList errors;
        for (const auto &tool : tools) {
            codes.append(tool->exitCode());
            // The sentence is the last line; warnings of the engines may come before it.
            errors.append(QString::fromUtf8(tool->readAllStandardError()).trimmed().section(u'\n', -1));
        }
        QCOMPARE(posts, 1);
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QList<int>{0, 1}));
        const QString loser = errors.at(tools.at(0)->exitCode() == 1 ? 0 : 1);
        // Told who sends it, or, when the other had finished already, that it went.
        const QString who = team.isOn() ? u"Anna Berg"_s : TeamDatabase::loginName();
        QVERIFY2(loser == u"Wird gerade von %1 erneut gesendet."_s.arg(who) ||
                     loser == u"Der Beitrag wurde inzwischen schon erneut gesendet."_s ||
                     loser == u"Der Eintrag ist nicht unterbrochen; nichts wird erneut gesendet."_s,
                 qPrintable(loser));
        QCOMPARE(history()->entry(cut.id)->state, HistoryEntry::State::done);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestLumenToolTeam test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lumentoolteam.moc"
