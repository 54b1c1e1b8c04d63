// Opening a team's shared history on its PostgreSQL server: the connection, the text encoding, and
// the same schema steps as a file's, with the version in a table of its own. The steps of several
// computers starting at once are taken by one of them: the others wait for its lock and then find
// the schema current. A failure on the way leaves the server's schema as it was (PostgreSQL undoes a
// transaction's table changes with it).
#include "HistoryStore.h"
#include "TeamCheck.h"
#include "TeamConnection.h"

#include "model/Secrets.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

namespace lumen {

namespace {

// The lock the schema steps are taken under, the same number in every program of ours.
constexpr qint64 schemaLock = 0x4c756d656e; // "Lumen"

} // namespace

bool HistoryStore::openServer(const TeamDatabase &team, const QString &password)
{
    if (const std::optional<QString> problem = team.problem()) {
        m_lastError = *problem;
        m_notice = *problem;
        return false;
    }
    const auto connect = [&]() -> Fault {
        QSqlDatabase db = addTeamConnection(m_connection, team, password);
        if (!db.isValid()) {
            m_lastError = u"Qt's PostgreSQL driver is not installed"_s;
            m_notice = u"Der PostgreSQL-Treiber von Qt ist nicht installiert (Paket libqt6sql6-psql)."_s;
            return Fault::other;
        }
        if (!db.open()) {
            m_lastError = db.lastError().text();
            return Fault::other;
        }
        // Texts go in and out as UTF-8 (the driver sets the client's side); a database that keeps them
        // in another encoding would lose every emoji of a customer's name.
        QSqlQuery q(db);
        if (!q.exec(u"SHOW server_encoding"_s) || !q.next())
            return failed(q);
        if (q.value(0).toString() != u"UTF8"_s) {
            m_lastError = u"server encoding "_s + q.value(0).toString();
            m_notice = TeamCheck::encodingSentence(team);
            return Fault::other;
        }
        // The server's remarks ("already exists, skipping") are no news to anyone.
        if (!q.exec(u"SET client_min_messages TO WARNING"_s))
            return failed(q);
        Fault fault = m_role == Role::reader ? Fault::none : migrateServer();
        if (fault == Fault::none && m_role == Role::reader && !canReadEntries())
            fault = Fault::other;
        if (fault == Fault::none && m_role == Role::owner)
            fault = markInterrupted();
        return fault;
    };
    const Fault fault = connect();
    if (fault == Fault::none) {
        m_writable = m_role != Role::reader;
        return true;
    }
    qCWarning(lcHistory) << "team history" << m_path << "unusable:" << m_lastError;
    close();
    if (m_notice.isEmpty())
        m_notice = fault == Fault::newer ? TeamCheck::newerSchemaSentence()
                                         : TeamCheck::failureSentence(team, m_lastError);
    return false;
}

std::unique_ptr<HistoryStore> HistoryStore::fromSettings(Role role, const std::optional<QString> &notReached)
{
    const TeamDatabase team = TeamDatabase::fromUserDefaults();
    return opened(team, team.isOn() ? Secrets::load().value(TeamDatabase::passwordEntry.toString()) : QString(), role,
                  notReached);
}

std::unique_ptr<HistoryStore> HistoryStore::opened(const TeamDatabase &team, const QString &password, Role role,
                                                   const std::optional<QString> &notReached)
{
    if (!team.isOn()) {
        auto local = std::make_unique<HistoryStore>(defaultPath(), role);
        local->setMember(team.member);
        return local;
    }
    std::unique_ptr<HistoryStore> shared(notReached ? new HistoryStore(team, password, role, *notReached)
                                                    : new HistoryStore(team, password, role));
    if (shared->isOpen() && role == Role::reader)
        return shared;
    if (!shared->isOpen())
        qCWarning(lcHistory) << "team history unreachable, keeping it on this computer:" << shared->notice();
    // The team's history stays the one the program speaks to; this computer's file stands in while
    // the server is away, from the start or later.
    shared->keepHereWhileAway(std::make_unique<HistoryStore>(defaultPath(), role));
    // What this computer kept while the server was away goes there first.
    HistoryStore &local = *shared->m_fallback;
    if (shared->m_open && local.outboxCount(team) > 0 && !local.pushOutbox(*shared))
        qCWarning(lcHistory) << "outbox not written to the team history:" << local.lastError();
    return shared;
}

void HistoryStore::keepHereWhileAway(std::unique_ptr<HistoryStore> local)
{
    m_fallback = std::move(local);
    m_fallback->setOutbox(m_team);
    m_fallback->setMember(m_member);
    if (!m_open) {
        const QString why = m_notice;
        m_away = true;
        // Not reached at all says the one sentence; another reason (a wrong password) comes first.
        m_notice = why.isEmpty() || why.contains(u"nicht erreichbar"_s) ? unreachableNotice()
                                                                       : why + u" Verlauf wird auf diesem Rechner gehalten."_s;
    }
}

HistoryStore *HistoryStore::standInFor(const QUuid &id)
{
    HistoryStore *here = standIn();
    if (!here)
        return nullptr;
    if (const auto it = m_inFlight.constFind(id); it != m_inFlight.cend()) {
        if (!here->entry(id))
            (void)here->record(*it);
        m_inFlight.erase(it);
    }
    return here;
}

bool HistoryStore::wentAway()
{
    if (m_engine != Engine::postgres || !m_fallback || m_away)
        return false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery ping(db);
        if (m_open && db.isOpen() && ping.exec(u"SELECT 1"_s))
            return false;
    }
    qCWarning(lcHistory) << "team history went away, keeping it on this computer:" << m_lastError;
    close();
    m_away = true;
    m_notice = unreachableNotice();
    return true;
}

bool HistoryStore::tryReturn()
{
    if (!m_away)
        return true;
    if (!m_team.isOn())
        return false;
    m_notice.clear();
    m_open = openServer(m_team, m_password);
    if (!m_open) {
        m_notice = unreachableNotice();
        return false;
    }
    m_away = false;
    if (m_fallback->outboxCount(m_team) > 0 && !m_fallback->pushOutbox(*this))
        qCWarning(lcHistory) << "outbox not written to the team history:" << m_fallback->lastError();
    return true;
}

QString HistoryStore::unreachableNotice()
{
    return u"Team-Datenbank nicht erreichbar – Verlauf wird auf diesem Rechner gehalten."_s;
}

HistoryStore::Fault HistoryStore::migrateServer()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return faultOf(db.lastError());
    QSqlQuery q(db);
    const auto undo = [&](const QSqlError &error) {
        const Fault fault = faultOf(error);
        db.rollback();
        return fault;
    };
    q.prepare(u"SELECT pg_advisory_xact_lock(?)"_s);
    q.addBindValue(schemaLock);
    if (!q.exec())
        return undo(q.lastError());
    if (!q.exec(u"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"_s) ||
        !q.exec(u"SELECT max(version) FROM schema_version"_s) || !q.next())
        return undo(q.lastError());
    const int version = q.value(0).isNull() ? 0 : q.value(0).toInt();
    if (version > schemaVersion) {
        db.rollback();
        m_lastError = u"schema version %1 is newer than %2"_s.arg(version).arg(schemaVersion);
        return Fault::newer;
    }
    if (version == schemaVersion) {
        db.rollback();
        return Fault::none;
    }
    QSqlError error;
    if (!migrateSteps(version, error))
        return undo(error);
    q.prepare(u"DELETE FROM schema_version"_s);
    if (!q.exec())
        return undo(q.lastError());
    q.prepare(u"INSERT INTO schema_version (version) VALUES (?)"_s);
    q.addBindValue(schemaVersion);
    if (!q.exec())
        return undo(q.lastError());
    if (!db.commit())
        return undo(db.lastError());
    return Fault::none;
}

} // namespace lumen
