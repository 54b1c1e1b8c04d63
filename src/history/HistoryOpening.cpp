// Opening the history file: its schema steps, and what a failure on the way means for the file. Only
// a file that is provably no database, or fails SQLite's own check, is moved aside; a file that is
// locked, read-only, on a full disk or written by a newer program is left exactly as it is.
#include "HistoryStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcHistory, "lumen.history", QtWarningMsg)

namespace lumen {

namespace {

// Each step takes the schema from the version before it to its own number; steps are never changed
// once released, only new ones appended. Every step only adds (tables, columns with a default), so a
// program of an older version can still read a file of a newer one.
const QList<QStringList> migrations{
    // 1: entries and their per-channel outcomes
    {
        u"CREATE TABLE entries ("
        "id VARCHAR(40) PRIMARY KEY, created_ms BIGINT NOT NULL, kind VARCHAR(16) NOT NULL, "
        "state VARCHAR(16) NOT NULL, customer_id VARCHAR(40), customer_name TEXT NOT NULL, "
        "caption TEXT NOT NULL, channels TEXT NOT NULL, post_type VARCHAR(16) NOT NULL, "
        "ratio VARCHAR(8) NOT NULL, location TEXT NOT NULL, youtube_title TEXT NOT NULL, "
        "music VARCHAR(16) NOT NULL, music_file TEXT NOT NULL, music_volume DOUBLE PRECISION NOT NULL, "
        "original_volume DOUBLE PRECISION NOT NULL, schedule_ms BIGINT, media_source TEXT NOT NULL, "
        "media_size BIGINT NOT NULL, is_video INTEGER NOT NULL, export_path TEXT NOT NULL, "
        "access_url TEXT NOT NULL, idempotency_key VARCHAR(64) NOT NULL, service_post_id TEXT NOT NULL)"_s,
        u"CREATE TABLE outcomes ("
        "entry_id VARCHAR(40) NOT NULL, position INTEGER NOT NULL, channel VARCHAR(32) NOT NULL, "
        "ok INTEGER NOT NULL, link TEXT NOT NULL, post_id TEXT NOT NULL, error TEXT NOT NULL, "
        "PRIMARY KEY (entry_id, position))"_s,
        u"CREATE INDEX entries_by_time ON entries (created_ms)"_s,
        u"CREATE INDEX entries_by_customer ON entries (customer_id, created_ms)"_s,
        u"CREATE INDEX entries_by_state ON entries (state)"_s,
    },
    // 2: the texts case-folded by the program (Unicode-correct, unlike the engines' LOWER) in a narrow
    // table of their own, so a search keystroke scans only them and folds nothing; filled by
    // foldCaptions().
    {
        u"CREATE TABLE search_texts (entry_id VARCHAR(40) PRIMARY KEY, created_ms BIGINT NOT NULL, "
        "customer_id VARCHAR(40), customer_name TEXT NOT NULL, folded TEXT NOT NULL)"_s,
        // Newest first and the text in one index: a search walks it in order, stops after a page of
        // matches, and never looks up a row.
        u"CREATE INDEX search_texts_by_time ON search_texts (created_ms, customer_id, folded, entry_id)"_s,
    },
    // 3: the service's last answer about the post (its taking back, refused or done) and when it came
    {
        u"ALTER TABLE entries ADD COLUMN service_answer TEXT NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN service_answer_ms BIGINT"_s,
    },
    // 4: the channels the posting request named, and the proof of the customer profile it went to
    {
        u"ALTER TABLE entries ADD COLUMN request_channels TEXT NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN profile_proof TEXT NOT NULL DEFAULT ''"_s,
    },
    // 5: every medium of the post, in its order, as JSON; the single-medium columns keep the first
    {
        u"ALTER TABLE entries ADD COLUMN media TEXT NOT NULL DEFAULT ''"_s,
    },
    // 6: each network's own words, and every posting request of a run with its key and state, as JSON
    {
        u"ALTER TABLE entries ADD COLUMN words TEXT NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN requests TEXT NOT NULL DEFAULT ''"_s,
    },
    // 7: the calendar reads a span of planned times
    {
        u"CREATE INDEX entries_by_schedule ON entries (schedule_ms)"_s,
    },
    // 8: who sent it (the manager's name) and from which computer, for a history a team shares
    {
        u"ALTER TABLE entries ADD COLUMN member TEXT NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN device VARCHAR(64) NOT NULL DEFAULT ''"_s,
    },
    // 9: a team's customers, each with its revision (a colleague's change is noticed, never silently
    // overwritten) and who changed it; a deleted one stays as a mark, so a late save learns of it.
    // Who claimed an interrupted run to send it again; and what waits for the team's server.
    {
        u"CREATE TABLE customers (id VARCHAR(40) PRIMARY KEY, position BIGINT NOT NULL, profile TEXT NOT NULL, "
        "has_profile_key INTEGER NOT NULL, revision INTEGER NOT NULL, deleted INTEGER NOT NULL, "
        "changed_by TEXT NOT NULL, changed_ms BIGINT NOT NULL)"_s,
        u"ALTER TABLE entries ADD COLUMN claimed_by TEXT NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN claimed_device VARCHAR(64) NOT NULL DEFAULT ''"_s,
        u"ALTER TABLE entries ADD COLUMN claimed_ms BIGINT"_s,
        // An entry this computer kept while its team's server could not be reached, still to go there.
        u"ALTER TABLE entries ADD COLUMN outbox INTEGER NOT NULL DEFAULT 0"_s,
    },
};

// After step 2: the folded text of the entries written before it.
bool foldCaptions(QSqlDatabase &db, QSqlError &error)
{
    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.exec(u"SELECT id, created_ms, customer_id, customer_name, caption FROM entries"_s)) {
        error = read.lastError();
        return false;
    }
    QSqlQuery write(db);
    write.prepare(u"INSERT INTO search_texts (entry_id, created_ms, customer_id, customer_name, folded) "
                  "VALUES (?, ?, ?, ?, ?)"_s);
    while (read.next()) {
        for (int column = 0; column < 4; ++column)
            write.addBindValue(read.value(column));
        write.addBindValue(read.value(4).toString().toCaseFolded());
        if (!write.exec()) {
            error = write.lastError();
            return false;
        }
    }
    return true;
}

// Whether the file ends before the pages its header counts. Pages still in the write-ahead log may
// belong past the file's end, so only a file without a log can be judged.
bool shorterThanItsHeader(QSqlQuery &q, const QString &path)
{
    if (QFileInfo(path + u"-wal"_s).size() > 0)
        return false;
    if (!q.exec(u"PRAGMA page_count"_s) || !q.next())
        return false;
    const qint64 pages = q.value(0).toLongLong();
    if (!q.exec(u"PRAGMA page_size"_s) || !q.next())
        return false;
    return QFileInfo(path).size() < pages * q.value(0).toLongLong();
}

const QString withoutHistory = u"Beiträge werden ohne Verlauf gesendet."_s;

// Whether the file, or the folder its log and index files go into, cannot be written: SQLite then
// reports that it cannot open them, not that the file is read-only.
bool unwritable(const QString &path)
{
    const QFileInfo file(path);
    return (file.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) ||
           ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0;
}

} // namespace

HistoryStore::Fault HistoryStore::faultOf(const QSqlError &error)
{
    m_lastError = error.text();
    if (m_engine == Engine::postgres) {
        // The server's SQLSTATE.
        const QString state = error.nativeErrorCode();
        if (state == u"53100"_s)
            return Fault::full;
        if (state == u"25006"_s || state.startsWith(u"42501"_s))
            return Fault::readOnly;
        if (state == u"40001"_s || state == u"40P01"_s || state == u"55P03"_s)
            return Fault::locked;
        return Fault::other;
    }
    // SQLite's result code; the extended codes keep the primary one in their low byte.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (!numeric)
        return Fault::other;
    switch (code) {
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Fault::damaged;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Fault::locked;
    case 8:  // SQLITE_READONLY
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return Fault::readOnly;
    case 13: // SQLITE_FULL
    case 10: // SQLITE_IOERR: what a full disk often looks like, and a failing one too
        return Fault::full;
    default:
        return Fault::other;
    }
}

HistoryStore::Fault HistoryStore::failed(QSqlQuery &q)
{
    return faultOf(q.lastError());
}

HistoryStore::Fault HistoryStore::openFile(bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(m_path);
    // A lock another program holds is waited for a while before the file counts as busy.
    db.setConnectOptions(readOnly ? u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"_s
                                  : u"QSQLITE_BUSY_TIMEOUT=2000"_s);
    if (!db.open())
        return faultOf(db.lastError());
    QSqlQuery q(db);
    // A file that is no database, or a cut-off one, fails here rather than halfway through a run. A
    // full check reads the whole file (a quarter of a second at 100,000 entries, on every start); the
    // schema and the length the header promises catch these two at once, and the full check only
    // confirms a file that looks cut off.
    if (!q.exec(u"SELECT count(*) FROM sqlite_master"_s) || !q.next())
        return failed(q);
    if (shorterThanItsHeader(q, m_path)) {
        if (!q.exec(u"PRAGMA quick_check"_s))
            return failed(q);
        if (q.next() && q.value(0).toString() != u"ok"_s) {
            m_lastError = u"the file is shorter than its header says: "_s + q.value(0).toString();
            return Fault::damaged;
        }
    }
    // Nothing is written before the version is known: a newer program's file stays as it was.
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next())
        return failed(q);
    const int version = q.value(0).toInt();
    if (version > schemaVersion) {
        m_lastError = u"schema version %1 is newer than %2"_s.arg(version).arg(schemaVersion);
        return Fault::newer;
    }
    // Both sides of a search are folded by the program; LIKE then compares bytes, as PostgreSQL's does.
    // A search reads every text once per keystroke: mapped pages spare the copy into SQLite's cache.
    if (!q.exec(u"PRAGMA case_sensitive_like = ON"_s) || !q.exec(u"PRAGMA mmap_size = 268435456"_s))
        return failed(q);
    if (readOnly)
        return Fault::none;
    // The run's entry must survive a power cut once record() returns: a synced commit.
    if (!q.exec(u"PRAGMA journal_mode=WAL"_s) || !q.exec(u"PRAGMA synchronous=FULL"_s))
        return failed(q);
    return migrate(version);
}

HistoryStore::Fault HistoryStore::migrate(int version)
{
    if (version == schemaVersion)
        return Fault::none;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // Two programs starting on a new or older file at once: the first takes the write lock before
    // it looks at the version again, the other waits for it and then finds the steps taken.
    if (!q.exec(u"BEGIN IMMEDIATE"_s))
        return failed(q);
    const auto undo = [&](const QSqlError &error) {
        const Fault fault = faultOf(error);
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        return fault;
    };
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next())
        return undo(q.lastError());
    const int now = q.value(0).toInt();
    q.finish();
    if (now >= schemaVersion) {
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        return Fault::none;
    }
    QSqlError error;
    if (!migrateSteps(now, error))
        return undo(error);
    // The version is a number of ours, never outside input; PRAGMA takes no bound values.
    if (!q.exec(u"PRAGMA user_version = %1"_s.arg(schemaVersion)))
        return undo(q.lastError());
    if (!q.exec(u"COMMIT"_s))
        return undo(q.lastError());
    return Fault::none;
}

bool HistoryStore::migrateSteps(int version, QSqlError &error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    for (int step = version; step < schemaVersion; ++step) {
        for (const QString &statement : migrations.at(step)) {
            if (!q.exec(statement)) {
                error = q.lastError();
                return false;
            }
        }
        // Version 2 also needs the texts folded by the program, which SQL cannot do.
        if (step + 1 == 2 && !foldCaptions(db, error))
            return false;
    }
    return true;
}

HistoryStore::Fault HistoryStore::markInterrupted()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A file of its own holds only this computer's runs; a shared history also its colleagues', and
    // one of theirs still sending may be on its way right now.
    const bool shared = m_engine == Engine::postgres;
    const QString where = shared ? u" WHERE state = ? AND device = ?"_s : u" WHERE state = ?"_s;
    QSqlQuery find(db);
    find.prepare(u"SELECT id FROM entries"_s + where);
    find.addBindValue(rawValue(HistoryEntry::State::sending));
    if (shared)
        find.addBindValue(m_device);
    if (!find.exec())
        return failed(find);
    QList<QUuid> found;
    while (find.next())
        found.append(QUuid::fromString(find.value(0).toString()));
    if (found.isEmpty())
        return Fault::none;
    QSqlQuery mark(db);
    mark.prepare(u"UPDATE entries SET state = ?"_s + where);
    mark.addBindValue(rawValue(HistoryEntry::State::interrupted));
    mark.addBindValue(rawValue(HistoryEntry::State::sending));
    if (shared)
        mark.addBindValue(m_device);
    if (!mark.exec())
        return failed(mark);
    m_interrupted = found;
    return Fault::none;
}

bool HistoryStore::moveAside()
{
    const QString aside = m_path + u".defekt-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    if (!QFile::rename(m_path, aside))
        return false;
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(m_path + suffix))
            QFile::rename(m_path + suffix, aside + suffix);
    }
    m_notice = u"Der Verlauf war beschädigt und wurde als „%1“ beiseitegelegt; ein neuer ist angelegt."_s.arg(
        QFileInfo(aside).fileName());
    return true;
}

bool HistoryStore::openNewerForReading()
{
    if (openFile(true) == Fault::newer && canReadEntries()) {
        m_writable = false;
        if (m_role == Role::owner)
            m_notice = u"Der Verlauf wurde von einer neueren Version des Programms geschrieben; er wird nur "
                       "gelesen, neue Beiträge kommen nicht hinein."_s;
        return true;
    }
    close();
    if (m_role == Role::owner)
        m_notice = u"Der Verlauf wurde von einer neueren Version des Programms geschrieben und bleibt "
                   "unverändert; "_s + withoutHistory;
    return false;
}

bool HistoryStore::open()
{
    const bool existed = QFileInfo::exists(m_path);
    if (m_role == Role::reader && !existed) {
        m_lastError = u"no history at "_s + m_path;
        return false;
    }
    const bool readOnly = m_role == Role::reader;
    Fault fault = openFile(readOnly);
    if (fault == Fault::none && readOnly && !canReadEntries())
        fault = Fault::other;
    if (fault == Fault::none && m_role == Role::owner)
        fault = markInterrupted();
    if (fault == Fault::none) {
        m_writable = !readOnly;
        return true;
    }
    qCWarning(lcHistory) << "history" << m_path << "unusable:" << m_lastError;
    close();
    if (fault == Fault::newer)
        return openNewerForReading();
    if (m_role != Role::owner)
        return false;
    if (fault != Fault::damaged && unwritable(m_path))
        fault = Fault::readOnly;
    switch (fault) {
    case Fault::damaged:
        if (existed && moveAside()) {
            if (openFile(false) == Fault::none) {
                m_writable = true;
                return true;
            }
            close();
        }
        break;
    case Fault::locked:
        m_notice = u"Der Verlauf wird gerade von einem anderen Programm benutzt und bleibt bis zum nächsten "
                   "Start geschlossen; "_s + withoutHistory;
        return false;
    case Fault::readOnly:
        m_notice = u"Der Verlauf ist schreibgeschützt und bleibt bis zum nächsten Start geschlossen; "_s +
                   withoutHistory;
        return false;
    case Fault::full:
        m_notice = u"Der Verlauf ließ sich nicht schreiben – ist der Datenträger voll? Er bleibt bis zum "
                   "nächsten Start geschlossen; "_s + withoutHistory;
        return false;
    case Fault::none:
    case Fault::newer:
    case Fault::other:
        break;
    }
    m_notice = u"Der Verlauf konnte nicht geöffnet werden; "_s + withoutHistory;
    return false;
}

} // namespace lumen
