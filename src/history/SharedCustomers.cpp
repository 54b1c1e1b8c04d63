// A team's customers in its shared database. Each change names the revision it started from; a
// colleague's change since then is reported with what they saved, never overwritten in silence.
#include "HistoryStore.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// The profile key routes posts to the customer's own accounts: it stays on each computer.
QString sharedText(Profile profile)
{
    profile.profileKey.clear();
    return QString::fromUtf8(QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
}

std::optional<SharedCustomer> customerOf(const QSqlQuery &q)
{
    std::optional<Profile> profile = Profile::fromJson(QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object());
    if (!profile)
        return std::nullopt;
    return SharedCustomer{std::move(*profile), q.value(2).toInt() != 0, q.value(3).toInt(), q.value(4).toString(),
                          QDateTime::fromMSecsSinceEpoch(q.value(5).toLongLong(), Qt::UTC)};
}

const QString customerColumns = u"id, profile, has_profile_key, revision, changed_by, changed_ms, deleted"_s;

} // namespace

std::optional<SharedCustomer> HistoryStore::customerRow(const QString &id, bool *deleted) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(u"SELECT "_s + customerColumns + u" FROM customers WHERE id = ?"_s);
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        if (q.lastError().isValid())
            m_lastError = q.lastError().text();
        return std::nullopt;
    }
    if (deleted)
        *deleted = q.value(6).toInt() != 0;
    return customerOf(q);
}

std::optional<QList<SharedCustomer>> HistoryStore::sharedCustomers() const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + customerColumns + u" FROM customers WHERE deleted = 0 ORDER BY position, id"_s);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return std::nullopt;
    }
    QList<SharedCustomer> list;
    while (q.next()) {
        // A row a newer program wrote in a form this one cannot read is left out, not the whole list.
        if (std::optional<SharedCustomer> customer = customerOf(q))
            list.append(std::move(*customer));
    }
    return list;
}

CustomerChange HistoryStore::saveCustomer(const Profile &profile, int revision)
{
    CustomerChange change;
    const QString id = idText(profile.id);
    const bool written = write([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        bool deleted = false;
        const std::optional<SharedCustomer> there = customerRow(id, &deleted);
        QSqlQuery q(db);
        if (revision == 0 && !there) {
            q.prepare(u"INSERT INTO customers (id, position, profile, has_profile_key, revision, deleted, changed_by, "
                      "changed_ms) SELECT ?, COALESCE(MAX(position), 0) + 1, ?, ?, 1, 0, ?, ? FROM customers"_s);
            q.addBindValue(id);
        } else if (there && !deleted && there->revision == revision) {
            q.prepare(u"UPDATE customers SET profile = ?, has_profile_key = ?, revision = revision + 1, "
                      "changed_by = ?, changed_ms = ? WHERE id = ? AND revision = ? AND deleted = 0"_s);
        } else {
            change.outcome = deleted ? CustomerChange::Outcome::deletedMeanwhile
                                     : CustomerChange::Outcome::changedMeanwhile;
            change.current = there;
            return true;
        }
        q.addBindValue(sharedText(profile));
        q.addBindValue(profile.profileKey.isEmpty() ? 0 : 1);
        q.addBindValue(nonNullMember());
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (revision != 0) {
            q.addBindValue(id);
            q.addBindValue(revision);
        }
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() != 1) {
            // A colleague's save came between the look and the change.
            change.outcome = CustomerChange::Outcome::changedMeanwhile;
            change.current = customerRow(id, nullptr);
            return true;
        }
        change.outcome = CustomerChange::Outcome::saved;
        change.current = customerRow(id, nullptr);
        return true;
    }, u"customers"_s);
    if (!written) {
        // Unlike entries, customers are not kept on this computer's file; the caller keeps the change.
        (void)wentAway();
        return {};
    }
    return change;
}

CustomerChange HistoryStore::removeCustomer(const QUuid &id, int revision)
{
    CustomerChange change;
    const bool written = write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE customers SET deleted = 1, revision = revision + 1, changed_by = ?, changed_ms = ? "
                  "WHERE id = ? AND revision = ? AND deleted = 0"_s);
        q.addBindValue(nonNullMember());
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        q.addBindValue(idText(id));
        q.addBindValue(revision);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() != 1) {
            bool deleted = false;
            change.current = customerRow(idText(id), &deleted);
            change.outcome = deleted || !change.current ? CustomerChange::Outcome::deletedMeanwhile
                                                        : CustomerChange::Outcome::changedMeanwhile;
            return true;
        }
        change.outcome = CustomerChange::Outcome::saved;
        return true;
    }, u"customers"_s);
    if (!written) {
        // Unlike entries, customers are not kept on this computer's file; the caller keeps the change.
        (void)wentAway();
        return {};
    }
    return change;
}

std::optional<std::pair<int, int>> HistoryStore::addCustomers(const QList<Profile> &profiles)
{
    int added = 0;
    int skipped = 0;
    const bool written = write([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery known(db);
        known.setForwardOnly(true);
        // Deleted ones count too: a colleague deleted them on purpose.
        if (!known.exec(u"SELECT id, profile FROM customers"_s)) {
            m_lastError = known.lastError().text();
            return false;
        }
        QSet<QString> ids;
        QSet<QString> names;
        while (known.next()) {
            ids.insert(known.value(0).toString());
            const QJsonObject object = QJsonDocument::fromJson(known.value(1).toString().toUtf8()).object();
            names.insert(object.value(u"name"_s).toString().trimmed().toCaseFolded());
        }
        QSqlQuery insert(db);
        insert.prepare(u"INSERT INTO customers (id, position, profile, has_profile_key, revision, deleted, changed_by, "
                       "changed_ms) SELECT ?, COALESCE(MAX(position), 0) + 1, ?, ?, 1, 0, ?, ? FROM customers"_s);
        for (const Profile &profile : profiles) {
            const QString id = idText(profile.id);
            const QString name = profile.name.trimmed().toCaseFolded();
            if (ids.contains(id) || names.contains(name)) {
                ++skipped;
                continue;
            }
            insert.addBindValue(id);
            insert.addBindValue(sharedText(profile));
            insert.addBindValue(profile.profileKey.isEmpty() ? 0 : 1);
            insert.addBindValue(nonNullMember());
            insert.addBindValue(QDateTime::currentMSecsSinceEpoch());
            if (!insert.exec()) {
                m_lastError = insert.lastError().text();
                return false;
            }
            ids.insert(id);
            names.insert(name);
            ++added;
        }
        return true;
    }, u"customers"_s);
    if (!written)
        return std::nullopt;
    return std::pair{added, skipped};
}

} // namespace lumen
