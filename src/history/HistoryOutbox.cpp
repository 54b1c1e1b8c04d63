// What this computer kept while its team's server could not be reached, written there once it can:
// oldest first, each entry in a transaction of its own on the server (replacing the server's copy,
// so the same entry pushed twice is there once) and then marked here, so a server that goes away
// between two entries, or a program that ends there, leaves the rest waiting.
#include "HistoryStore.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace lumen {

qint64 HistoryStore::outboxMark(const TeamDatabase &team)
{
    // A switch in the settings, or a restart with another team, must not hand one team's posts to
    // another team's server: each waiting entry names its team.
    const QByteArray digest = QCryptographicHash::hash(team.identity().toUtf8(), QCryptographicHash::Sha256);
    qint64 mark = 0;
    for (int i = 0; i < 8; ++i)
        mark = (mark << 8) | quint8(digest.at(i));
    return (mark & 0x3fffffffffffffff) | 2;
}

int HistoryStore::outboxCount(const TeamDatabase &team) const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(u"SELECT count(*) FROM entries WHERE outbox IN (1, ?)"_s);
    q.addBindValue(outboxMark(team));
    if (!q.exec() || !q.next()) {
        m_lastError = q.lastError().text();
        return 0;
    }
    return q.value(0).toInt();
}

std::optional<int> HistoryStore::pushOutbox(HistoryStore &server)
{
    if (!isWritable() || !server.isWritable())
        return std::nullopt;
    // A run still on its way goes once it is finished; its entry changes until then.
    QList<HistoryEntry> waiting = select({u"outbox IN (1, ?)"_s, u"state <> ?"_s},
                                         {outboxMark(server.team()), rawValue(HistoryEntry::State::sending)}, 100000);
    std::reverse(waiting.begin(), waiting.end());
    int pushed = 0;
    for (const HistoryEntry &e : std::as_const(waiting)) {
        // The server may have it already: a run it recorded before it went, finished here; or an
        // earlier push cut off after the server's commit. This computer's is the newer either way.
        const QString id = e.id.toString(QUuid::WithoutBraces);
        const bool taken = e.kind == HistoryEntry::Kind::draft
                               ? server.keepDraft(e)
                               : server.write([&] { return server.erase(id) && server.insert(e); });
        if (!taken) {
            m_lastError = server.lastError();
            return pushed == 0 ? std::nullopt : std::optional<int>(pushed);
        }
        const bool marked = write([&] {
            QSqlQuery q(QSqlDatabase::database(m_connection, false));
            q.prepare(u"UPDATE entries SET outbox = 0 WHERE id = ?"_s);
            q.addBindValue(id);
            if (!q.exec()) {
                m_lastError = q.lastError().text();
                return false;
            }
            return true;
        });
        if (!marked)
            return pushed == 0 ? std::nullopt : std::optional<int>(pushed);
        ++pushed;
    }
    return pushed;
}

} // namespace lumen
