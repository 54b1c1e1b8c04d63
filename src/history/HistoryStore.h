#pragma once

#include "HistoryEntry.h"

#include "model/Profile.h"
#include "model/TeamDatabase.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class QSqlQuery;

namespace lumen {

// Which entries a reader wants, newest first.
struct HistoryQuery
{
    std::optional<QUuid> customerId; // nothing: every customer
    QString customerName;            // empty: every customer (the developer tool asks by name)
    QString search;                  // words of the text, case-insensitive; empty: no filter
    int limit = 200;
    std::optional<HistoryEntry::State> state; // nothing: every state
};

// A customer as a team shares it: everything but the profile key, which stays in each computer's
// credential store; whether it has one, so a computer without it can say so.
struct SharedCustomer
{
    Profile profile; // its profileKey empty
    bool hasProfileKey = false;
    int revision = 0;
    QString changedBy;
    QDateTime changed; // UTC

    friend bool operator==(const SharedCustomer &, const SharedCustomer &) = default;
};

// What became of a change to a shared customer.
struct CustomerChange
{
    enum class Outcome { saved, changedMeanwhile, deletedMeanwhile, failed };
    Outcome outcome = Outcome::failed;
    // The customer as the database holds it now: the saved one, or a colleague's change.
    std::optional<SharedCustomer> current;
};

// Who sends an interrupted run again: this program, or someone who claimed it first.
struct ResendClaim
{
    enum class Outcome { claimed, takenByOther, notInterrupted, failed };
    Outcome outcome = Outcome::failed;
    QString by; // who has it, when another has
};

// The post history: one SQLite file ("verlauf.sqlite3") beside the customer file, in write-ahead-log
// mode, with its schema version in `user_version` and forward migrations from the first version on;
// or a team's shared history on a PostgreSQL server, with the same migrations and its version in the
// table `schema_version`. This class is the only place that speaks SQL; every statement is prepared
// with bound values and runs on both engines (text ids made here, times as milliseconds, no
// engine-only syntax outside opening the database).
//
// Only a file that is provably not a database or fails SQLite's check is moved aside as
// "verlauf.sqlite3.defekt-<date>" and a new one made; notice() says so. A file that is locked by
// another program (after waiting a while), read-only, or on a full disk is left untouched and the
// store stays closed until the next start: every write reports false, reads return nothing, and
// publishing goes on without it. A file a newer program wrote is opened for reading only when this
// version can read it (the schema steps only add), otherwise left closed; either way it is unchanged.
//
// The window's store (Role::owner) marks the entries still "sending" as interrupted when it opens:
// one instance runs per session, so no run of its own can be on its way then. Readers beside it
// (the developer tool) only read; a contributor (the developer tool posting) writes entries of its
// own and leaves the others as they are, a run of the window's on its way included; neither moves a
// file aside. Lives on the thread that made it.
class HistoryStore
{
public:
    static constexpr int schemaVersion = 9;
    // The server's notification channel on which a shared history's changes are announced; the
    // payload names what changed ("history", "customers").
    static constexpr QStringView notificationChannel = u"lumen_changes";
    enum class Role { owner, reader, contributor };
    enum class Engine { sqlite, postgres };

    // Opens (or makes) the history at `path`; the default is "verlauf.sqlite3" in the application folder.
    explicit HistoryStore(QString path = defaultPath(), Role role = Role::owner);
    // Opens the team's shared history on its server, bringing its schema up to this version. Nothing
    // on the server is ever moved aside; a server that cannot be reached leaves the store closed.
    // In a shared history the window's store marks only this computer's unfinished runs interrupted:
    // a colleague's run may be on its way.
    HistoryStore(const TeamDatabase &team, const QString &password, Role role = Role::owner);
    virtual ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    [[nodiscard]] static QString defaultPath();
    // The history the settings name: the team's on its server when one is set up (the password from
    // the credential store), else this computer's file. A team server that cannot be reached gives
    // this computer's file, whose notice says so: a run is never sent without being recorded.
    // `notReached`: the server was just found not to answer, for that reason; the history starts with
    // this computer's file standing in, without waiting for the connection's time-out.
    [[nodiscard]] static std::unique_ptr<HistoryStore> fromSettings(Role role = Role::owner,
                                                                    const std::optional<QString> &notReached = {});
    // The same for settings already read: this computer's file when `team` is off.
    [[nodiscard]] static std::unique_ptr<HistoryStore> opened(const TeamDatabase &team, const QString &password,
                                                              Role role, const std::optional<QString> &notReached);
    // The status line's sentence while the team's server cannot be reached.
    [[nodiscard]] static QString unreachableNotice();

    [[nodiscard]] bool isOpen() const { return m_open || (m_away && m_fallback->isOpen()); }
    // Whether entries can be written: open, the window's store, and not a newer program's file.
    [[nodiscard]] bool isWritable() const { return (m_open && m_writable) || (m_away && m_fallback->isWritable()); }

    // A team's history keeps going while its server cannot be reached: from the first operation the
    // server does not answer (or at once, when it was not reached at all), everything is recorded in
    // and read from `local` instead, each entry marked for the server; notice() says so.
    void keepHereWhileAway(std::unique_ptr<HistoryStore> local);
    // Whether the server is away and this computer's file stands in.
    [[nodiscard]] bool isAway() const { return m_away; }
    // The team's server this history is kept on; off for a file of this computer.
    [[nodiscard]] const TeamDatabase &team() const { return m_team; }
    // Connects to the server again and writes what waits there; false while it is still away. The
    // connection blocks for up to its time-out: ask TeamCheck off the main thread first.
    bool tryReturn();
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] Engine engine() const { return m_engine; }
    // Whose entries this store records when an entry names nobody: the manager's name, at first the
    // login's.
    void setMember(QString member)
    {
        m_member = std::move(member);
        if (m_fallback)
            m_fallback->setMember(m_member);
    }
    [[nodiscard]] QString member() const { return m_member; }
    // This computer and login as the entries it records name them.
    [[nodiscard]] static QString thisDevice();
    // A sentence for the status line about what happened when opening (a damaged file moved aside, a
    // history that could not be opened); empty when all went well.
    [[nodiscard]] QString notice() const { return m_notice; }
    // The entries found interrupted when this store opened them.
    [[nodiscard]] QList<QUuid> interruptedAtOpen() const { return m_interrupted; }
    // How many entries are interrupted now: their posts may or may not have arrived.
    [[nodiscard]] int interruptedCount() const;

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
    // Records the media as they stand now (an export made, an upload's address): a run killed between
    // two uploads leaves an entry that says what was uploaded.
    [[nodiscard]] bool mediaChanged(const QUuid &id, const QList<HistoryMedium> &media);
    // Writes the entry's requests as they stand (one sent, one answered), durably, before returning.
    [[nodiscard]] virtual bool requestsChanged(const QUuid &id, const QList<HistoryRequest> &requests);
    [[nodiscard]] bool remove(const QUuid &id);
    // Keeps a composition that was not sent as the customer's one draft, replacing an older one.
    [[nodiscard]] bool keepDraft(const HistoryEntry &draft);

    [[nodiscard]] QList<HistoryEntry> entries(const HistoryQuery &query = {}) const;
    // The runs and retries (no drafts) whose time falls in [from, to): a planned post's planned time,
    // any other's time of sending. Oldest first, as the calendar shows them: each with its customer,
    // text, channels, outcomes, media, requests and sender, but without the location, music, export,
    // upload address, the service's answer or each network's words (entry() reads one whole).
    [[nodiscard]] QList<HistoryEntry> entriesBetween(const QDateTime &from, const QDateTime &to) const;
    // A planned post moved at the service: its entry's planned time, durably.
    [[nodiscard]] bool rescheduled(const QUuid &id, const QDateTime &when);
    [[nodiscard]] std::optional<HistoryEntry> entry(const QUuid &id) const;
    // Claims an interrupted entry for sending it again, in one statement: of two programs trying at
    // once exactly one gets it, and the other learns who. A claimed entry is sending again; if the
    // claimer's process ends on the way, its next start finds the entry interrupted once more.
    [[nodiscard]] ResendClaim claimResend(const QUuid &id);
    // Gives a claimed entry back as interrupted, when sending it again did not finish it.
    [[nodiscard]] bool releaseClaim(const QUuid &id);

    // Marks what this store records from now on as waiting for that team's server: this computer
    // keeps the history while the server cannot be reached.
    void setOutbox(const TeamDatabase &team) { m_outbox = outboxMark(team); }
    [[nodiscard]] bool isOutbox() const { return m_outbox != 0; }
    // How many of this computer's entries wait for that team's server.
    [[nodiscard]] int outboxCount(const TeamDatabase &team) const;
    // Writes the finished entries that wait for `server`'s team to it, oldest first, each
    // once: one the server has already (a run recorded there before it went, or an earlier push cut
    // off after the server's commit) is replaced by this computer's.
    // Stops at the first that the server does not take, so the order holds; how many went, or
    // nothing when none could.
    [[nodiscard]] std::optional<int> pushOutbox(HistoryStore &server);

    // The team's customers in their order; nothing when they could not be read.
    [[nodiscard]] std::optional<QList<SharedCustomer>> sharedCustomers() const;
    // Saves a customer changed from `revision` (0: a new one). A colleague's change since then, or
    // their deleting it, is not overwritten: the outcome says so and carries what is there now.
    [[nodiscard]] CustomerChange saveCustomer(const Profile &profile, int revision);
    // Deletes a customer as of `revision`, the same way.
    [[nodiscard]] CustomerChange removeCustomer(const QUuid &id, int revision);
    // Adds the customers the team does not have yet (by id or by name, in any case), after the
    // others; how many were added and how many skipped. Nothing when it failed.
    [[nodiscard]] std::optional<std::pair<int, int>> addCustomers(const QList<Profile> &profiles);

    // The engine's words for the last failure, for diagnostics.
    [[nodiscard]] QString lastError() const { return m_lastError; }

private:
    // The team's history, not connected yet: the server was found not to answer.
    HistoryStore(const TeamDatabase &team, const QString &password, Role role, const QString &notReached);
    // What went wrong while opening, as far as it decides what happens to the file.
    enum class Fault { none, damaged, locked, readOnly, full, newer, other };

    bool open();
    // The file that stands in while the server is away; null while it is there.
    [[nodiscard]] HistoryStore *standIn() const { return m_away ? m_fallback.get() : nullptr; }
    // The same for an operation on entry `id`: a run of this store's that was on its way when the
    // server went has its entry taken into the file first, so it is finished there.
    HistoryStore *standInFor(const QUuid &id);
    // After a failed operation: whether the server has gone (then this store stands in from now on).
    bool wentAway();
    Fault openFile(bool readOnly);
    Fault migrate(int version);
    // The schema steps from `version` on, inside the caller's transaction.
    bool migrateSteps(int version, QSqlError &error);
    bool openServer(const TeamDatabase &team, const QString &password);
    Fault migrateServer();
    Fault markInterrupted();
    Fault faultOf(const QSqlError &error);
    Fault failed(QSqlQuery &query);
    bool openNewerForReading();
    // Whether the entries can be read with the columns this version knows.
    bool canReadEntries() const;
    void close();
    bool moveAside();
    bool writeOutcomes(const QUuid &id, const QList<HistoryOutcome> &outcomes);
    bool insert(const HistoryEntry &entry);
    // Runs `work` in one transaction of the window's store: committed when it succeeds, else undone.
    // In a shared history the other windows hear of the change under `topic` once it is committed.
    bool write(const std::function<bool()> &work, const QString &topic = QStringLiteral("history"));
    // Tells the other connections of a shared history, on commit, that `topic` changed.
    bool notify(const QString &topic);
    [[nodiscard]] QString nonNullMember() const { return m_member.isNull() ? QStringLiteral("") : m_member; }
    bool erase(const QString &id);
    // The outcomes of the entries `ids`, by entry id.
    [[nodiscard]] QHash<QString, QList<HistoryOutcome>> outcomesOf(const QVariantList &ids) const;
    // The entries `where` chooses, newest first; `columns` in entryColumns' places (empty: all).
    [[nodiscard]] QList<HistoryEntry> select(const QStringList &where, QVariantList values, int limit,
                                             const QString &columns = {}) const;
    [[nodiscard]] std::optional<SharedCustomer> customerRow(const QString &id, bool *deleted) const;

    QString m_path;
    Role m_role;
    Engine m_engine = Engine::sqlite;
    QString m_member;
    QString m_device;
    // In the outbox column: what this store records waits for this team's server; 0 for none.
    qint64 m_outbox = 0;
    // A team's number in the outbox column, from its identity; never 0 (none) or 1 (kept before the
    // entries named their team, and taken by whichever team's server comes first, as then).
    [[nodiscard]] static qint64 outboxMark(const TeamDatabase &team);
    // A team's: how to reach the server again, and the file that stands in while it is away.
    TeamDatabase m_team;
    QString m_password;
    std::unique_ptr<HistoryStore> m_fallback;
    bool m_away = false;
    QHash<QUuid, HistoryEntry> m_inFlight; // recorded here, not finished yet
    QString m_connection;
    bool m_open = false;
    bool m_writable = false;
    QString m_notice;
    mutable QString m_lastError;
    QList<QUuid> m_interrupted;
};

} // namespace lumen
