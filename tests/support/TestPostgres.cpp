#include "TestPostgres.h"

#include "history/TeamConnection.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumen::test {

namespace {

bool run(const TeamDatabase &team, const QStringList &statements, QString *error)
{
    const QString name = u"test-postgres-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = addTeamConnection(name, team, TestPostgres::password());
        if (!db.open()) {
            ok = false;
            if (error)
                *error = db.lastError().text();
        }
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (!ok)
                break;
            if (!q.exec(statement)) {
                ok = false;
                if (error)
                    *error = statement + u": "_s + q.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool control(const QString &verb)
{
    const QString ctl = qEnvironmentVariable("LUMEN_TEST_PG_CTL");
    if (ctl.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ctl, verb == u"stop"_s ? QStringList{u"stop"_s, u"-m"_s, u"fast"_s, u"-w"_s}
                                         : QStringList{u"start"_s, u"-w"_s, u"-t"_s, u"30"_s});
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

TestPostgres::~TestPostgres()
{
    TeamDatabase admin = server();
    admin.database = u"postgres"_s;
    for (const QString &database : std::as_const(m_databases))
        run(admin, {u"DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)"_s.arg(database)}, nullptr);
}

std::optional<QString> TestPostgres::unavailable()
{
    if (const QString why = qEnvironmentVariable("LUMEN_TEST_PG_UNAVAILABLE"); !why.isEmpty())
        return why;
    if (qEnvironmentVariableIsEmpty("LUMEN_TEST_PG_PORT"))
        return u"the test script did not start one (run the tests with ./scripts/test.sh)"_s;
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
        return u"Qt's PostgreSQL driver is not installed"_s;
    return std::nullopt;
}

TeamDatabase TestPostgres::server()
{
    TeamDatabase team;
    // The certificate names "localhost", so verify-full holds for that name only.
    team.host = u"localhost"_s;
    team.port = qEnvironmentVariableIntValue("LUMEN_TEST_PG_PORT");
    team.user = qEnvironmentVariable("LUMEN_TEST_PG_USER");
    team.database = u"postgres"_s;
    team.member = u"Test"_s;
    team.sslMode = u"verify-full"_s;
    return team;
}

QString TestPostgres::password()
{
    return qEnvironmentVariable("LUMEN_TEST_PG_PASSWORD");
}

TeamDatabase TestPostgres::freshDatabase()
{
    TeamDatabase team = server();
    // A database per test, as test programs run side by side.
    const QString name = u"t_"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    if (!run(team, {u"CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0"_s.arg(name)}, &error)) {
        qWarning("could not make a test database: %s", qPrintable(error));
        return {};
    }
    m_databases.append(name);
    team.database = name;
    return team;
}

bool TestPostgres::execute(const TeamDatabase &team, const QStringList &statements, QString *error)
{
    return run(team, statements, error);
}

bool TestPostgres::stopServer()
{
    return control(u"stop"_s);
}

bool TestPostgres::startServer()
{
    return control(u"start"_s);
}

} // namespace lumen::test
