// Claiming an interrupted run before sending it again: the state changes from interrupted to sending
// in one conditional statement, so the engine's own locking decides between two programs (two
// windows of a team, or two developer tools on one computer) and exactly one request goes out.
#include "HistoryStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace lumen {

ResendClaim HistoryStore::claimResend(const QUuid &id)
{
    if (HistoryStore *here = standInFor(id))
        return here->claimResend(id);
    ResendClaim claim;
    const QString entryId = id.toString(QUuid::WithoutBraces);
    const bool written = write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET state = ?, claimed_by = ?, claimed_device = ?, claimed_ms = ? "
                  "WHERE id = ? AND state = ?"_s);
        q.addBindValue(rawValue(HistoryEntry::State::sending));
        q.addBindValue(nonNullMember());
        q.addBindValue(m_device);
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        q.addBindValue(entryId);
        q.addBindValue(rawValue(HistoryEntry::State::interrupted));
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() == 1) {
            claim.outcome = ResendClaim::Outcome::claimed;
            return true;
        }
        QSqlQuery who(QSqlDatabase::database(m_connection, false));
        who.prepare(u"SELECT state, claimed_by FROM entries WHERE id = ?"_s);
        who.addBindValue(entryId);
        if (!who.exec()) {
            m_lastError = who.lastError().text();
            return false;
        }
        if (who.next() && who.value(0).toString() == rawValue(HistoryEntry::State::sending) &&
            !who.value(1).toString().isEmpty()) {
            claim.outcome = ResendClaim::Outcome::takenByOther;
            claim.by = who.value(1).toString();
        } else {
            claim.outcome = ResendClaim::Outcome::notInterrupted;
        }
        return true;
    });
    if (written)
        return claim;
    // A file's writer that lost the race may be told so as a busy snapshot rather than waiting: what
    // the entry says now still names who has it.
    if (const std::optional<HistoryEntry> now = entry(id); now && now->state == HistoryEntry::State::sending) {
        QSqlQuery who(QSqlDatabase::database(m_connection, false));
        who.prepare(u"SELECT claimed_by FROM entries WHERE id = ?"_s);
        who.addBindValue(id.toString(QUuid::WithoutBraces));
        if (who.exec() && who.next() && !who.value(0).toString().isEmpty())
            return {ResendClaim::Outcome::takenByOther, who.value(0).toString()};
    }
    return {};
}

bool HistoryStore::releaseClaim(const QUuid &id)
{
    if (HistoryStore *here = standInFor(id))
        return here->releaseClaim(id);
    return write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET state = ?, claimed_by = '', claimed_device = '', claimed_ms = NULL "
                  "WHERE id = ? AND state = ? AND claimed_device = ?"_s);
        q.addBindValue(rawValue(HistoryEntry::State::interrupted));
        q.addBindValue(id.toString(QUuid::WithoutBraces));
        q.addBindValue(rawValue(HistoryEntry::State::sending));
        q.addBindValue(m_device);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        return true;
    });
}

} // namespace lumen
