#pragma once

#include "HistoryEntry.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace lumen {

// Which entries a reader wants, newest first.
struct HistoryQuery
{
    std::optional<QUuid> customerId; // nothing: every customer
    QString customerName;            // empty: every customer (the developer tool asks by name)
    QString search;                  // words of the text, case-insensitive; empty: no filter
    int limit = 200;
};

// The post history: one SQLite file ("verlauf.sqlite3") beside the customer file, in write-ahead-log
// mode, with its schema version in `user_version` and forward migrations from the first version on.
// This class is the only place that speaks SQL; every statement is prepared with bound values, and
// the SQL itself stays within what Qt SQL's PostgreSQL driver runs too (text ids made here, times as
// milliseconds, no SQLite-only syntax outside opening the file).
//
// A file that is not a database, is damaged or was written by a newer program is moved aside as
// "verlauf.sqlite3.defekt-<date>" and a new one is made; notice() says so. When even that fails the
// store is closed: every write reports false, reads return nothing, and publishing goes on without it.
//
// The window's store (Role::owner) marks the entries still "sending" as interrupted when it opens:
// one instance runs per session, so no run of its own can be on its way then. Readers beside it
// (the developer tool) only read. Lives on the thread that made it.
class HistoryStore
{
public:
    static constexpr int schemaVersion = 3;
    enum class Role { owner, reader };

    // Opens (or makes) the history at `path`; the default is "verlauf.sqlite3" in the application folder.
    explicit HistoryStore(QString path = defaultPath(), Role role = Role::owner);
    virtual ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QString path() const { return m_path; }
    // A sentence for the status line about what happened when opening (a damaged file moved aside, a
    // history that could not be opened); empty when all went well.
    [[nodiscard]] QString notice() const { return m_notice; }
    // The entries found interrupted when this store opened them.
    [[nodiscard]] QList<QUuid> interruptedAtOpen() const { return m_interrupted; }

    // Writes the entry with its outcomes and makes it durable (the commit is synced to the disk)
    // before returning; false when it could not be kept.
    // Virtual, like complete(), so that tests can end a run's process at either step.
    [[nodiscard]] virtual bool record(const HistoryEntry &entry);
    // Completes an entry from the answer: its state, the service's id and the outcomes.
    [[nodiscard]] virtual bool complete(const QUuid &id, HistoryEntry::State state, const QString &servicePostId,
                                const QList<HistoryOutcome> &outcomes);
    // Keeps the service's answer about a post after its run (taking a planned post back, refused or
    // done) with the time it came.
    [[nodiscard]] bool answered(const QUuid &id, const QString &answer);
    [[nodiscard]] bool remove(const QUuid &id);
    // Keeps a composition that was not sent as the customer's one draft, replacing an older one.
    [[nodiscard]] bool keepDraft(const HistoryEntry &draft);

    [[nodiscard]] QList<HistoryEntry> entries(const HistoryQuery &query = {}) const;
    [[nodiscard]] std::optional<HistoryEntry> entry(const QUuid &id) const;
    // The engine's words for the last failure, for diagnostics.
    [[nodiscard]] QString lastError() const { return m_lastError; }

private:
    bool open();
    bool openFile();
    bool migrate();
    void close();
    bool moveAside();
    bool writeOutcomes(const QUuid &id, const QList<HistoryOutcome> &outcomes);
    bool insert(const HistoryEntry &entry);
    // Runs `work` in one transaction of the window's store: committed when it succeeds, else undone.
    bool write(const std::function<bool()> &work);
    bool erase(const QString &id);
    // The outcomes of the entries `ids`, by entry id.
    [[nodiscard]] QHash<QString, QList<HistoryOutcome>> outcomesOf(const QVariantList &ids) const;
    [[nodiscard]] QList<HistoryEntry> select(const QStringList &where, QVariantList values, int limit) const;

    QString m_path;
    Role m_role;
    QString m_connection;
    bool m_open = false;
    QString m_notice;
    mutable QString m_lastError;
    QList<QUuid> m_interrupted;
};

} // namespace lumen
