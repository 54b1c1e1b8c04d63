#include "HistoryStore.h"

#include "model/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcHistory, "lumen.history", QtWarningMsg)

namespace lumen {

namespace {

// Each step takes the schema from the version before it to its own number; steps are never changed
// once released, only new ones appended.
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
};

// After step 2: the folded text of the entries written before it.
bool foldCaptions(QSqlDatabase &db, QString &error)
{
    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.exec(u"SELECT id, created_ms, customer_id, customer_name, caption FROM entries"_s)) {
        error = read.lastError().text();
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
            error = write.lastError().text();
            return false;
        }
    }
    return true;
}

const QString entryColumns =
    u"id, created_ms, kind, state, customer_id, customer_name, caption, channels, post_type, ratio, "
    "location, youtube_title, music, music_file, music_volume, original_volume, schedule_ms, media_source, "
    "media_size, is_video, export_path, access_url, idempotency_key, service_post_id, service_answer, "
    "service_answer_ms"_s;

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QVariant msOf(const std::optional<QDateTime> &time)
{
    return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

template<typename E> E parsed(const QVariant &raw, E fallback)
{
    return fromRaw<E>(raw.toString()).value_or(fallback);
}

HistoryEntry::Kind kindOf(const QString &raw)
{
    for (auto k : {HistoryEntry::Kind::run, HistoryEntry::Kind::retry, HistoryEntry::Kind::draft}) {
        if (rawValue(k) == raw)
            return k;
    }
    return HistoryEntry::Kind::run;
}

HistoryEntry::State stateOf(const QString &raw)
{
    for (auto s : {HistoryEntry::State::sending, HistoryEntry::State::done, HistoryEntry::State::interrupted,
                   HistoryEntry::State::draft, HistoryEntry::State::deleted}) {
        if (rawValue(s) == raw)
            return s;
    }
    return HistoryEntry::State::interrupted;
}

// Qt binds a null string as SQL NULL; the history's texts are never NULL, only empty.
QString nonNull(const QString &text)
{
    return text.isNull() ? u""_s : text;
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

// Escapes the wildcards of LIKE, so a searched "%" or "_" means itself.
QString likePattern(const QString &words)
{
    QString escaped = words.toCaseFolded();
    escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    return u'%' + escaped + u'%';
}

} // namespace

HistoryStore::HistoryStore(QString path, Role role)
    : m_path(std::move(path))
    , m_role(role)
    , m_connection(u"history-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_open = open();
}

HistoryStore::~HistoryStore()
{
    close();
}

QString HistoryStore::defaultPath()
{
    return QDir(Paths::support()).filePath(u"verlauf.sqlite3"_s);
}

void HistoryStore::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

bool HistoryStore::openFile()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(m_path);
    if (m_role == Role::reader)
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"_s);
    else
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=2000"_s);
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // A file that is no database, or a cut-off one, fails here rather than halfway through a run. A
    // full check reads the whole file (a quarter of a second at 100,000 entries, on every start); the
    // schema and the length the header promises catch these two at once.
    if (!q.exec(u"SELECT count(*) FROM sqlite_master"_s) || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (shorterThanItsHeader(q, m_path)) {
        m_lastError = u"the file is shorter than its header says"_s;
        return false;
    }
    // Both sides of a search are folded by the program; LIKE then compares bytes, as PostgreSQL's does.
    // A search reads every text once per keystroke: mapped pages spare the copy into SQLite's cache.
    if (!q.exec(u"PRAGMA case_sensitive_like = ON"_s) || !q.exec(u"PRAGMA mmap_size = 268435456"_s)) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (m_role == Role::owner) {
        // The run's entry must survive a power cut once record() returns: a synced commit.
        if (!q.exec(u"PRAGMA journal_mode=WAL"_s) || !q.exec(u"PRAGMA synchronous=FULL"_s)) {
            m_lastError = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool HistoryStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(u"PRAGMA user_version"_s) || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    const int version = q.value(0).toInt();
    if (version > schemaVersion) {
        m_lastError = u"schema version %1 is newer than %2"_s.arg(version).arg(schemaVersion);
        return false;
    }
    if (version == schemaVersion || m_role == Role::reader)
        return version == schemaVersion;
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    for (int step = version; step < schemaVersion; ++step) {
        for (const QString &statement : migrations.at(step)) {
            if (!q.exec(statement)) {
                m_lastError = q.lastError().text();
                db.rollback();
                return false;
            }
        }
        // Version 2 also needs the texts folded by the program, which SQL cannot do.
        if (step + 1 == 2 && !foldCaptions(db, m_lastError)) {
            db.rollback();
            return false;
        }
    }
    // The version is a number of ours, never outside input; PRAGMA takes no bound values.
    if (!q.exec(u"PRAGMA user_version = %1"_s.arg(schemaVersion)) || !db.commit()) {
        m_lastError = q.lastError().text();
        db.rollback();
        return false;
    }
    return true;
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

bool HistoryStore::open()
{
    const bool existed = QFileInfo::exists(m_path);
    if (m_role == Role::reader && !existed) {
        m_lastError = u"no history at "_s + m_path;
        return false;
    }
    if (openFile() && migrate()) {
        if (m_role == Role::owner) {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            QSqlQuery find(db);
            find.prepare(u"SELECT id FROM entries WHERE state = ?"_s);
            find.addBindValue(rawValue(HistoryEntry::State::sending));
            if (find.exec()) {
                while (find.next())
                    m_interrupted.append(QUuid::fromString(find.value(0).toString()));
            }
            QSqlQuery mark(db);
            mark.prepare(u"UPDATE entries SET state = ? WHERE state = ?"_s);
            mark.addBindValue(rawValue(HistoryEntry::State::interrupted));
            mark.addBindValue(rawValue(HistoryEntry::State::sending));
            if (!mark.exec())
                qCWarning(lcHistory) << "could not mark interrupted entries:" << mark.lastError().text();
        }
        return true;
    }
    qCWarning(lcHistory) << "history" << m_path << "unusable:" << m_lastError;
    close();
    if (m_role == Role::reader || !existed || !moveAside()) {
        if (m_role == Role::owner)
            m_notice = u"Der Verlauf konnte nicht geöffnet werden; Beiträge werden ohne Verlauf gesendet."_s;
        return false;
    }
    if (openFile() && migrate())
        return true;
    close();
    m_notice = u"Der Verlauf konnte nicht geöffnet werden; Beiträge werden ohne Verlauf gesendet."_s;
    return false;
}

bool HistoryStore::writeOutcomes(const QUuid &id, const QList<HistoryOutcome> &outcomes)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery clear(db);
    clear.prepare(u"DELETE FROM outcomes WHERE entry_id = ?"_s);
    clear.addBindValue(idText(id));
    if (!clear.exec()) {
        m_lastError = clear.lastError().text();
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(u"INSERT INTO outcomes (entry_id, position, channel, ok, link, post_id, error) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        const HistoryOutcome &o = outcomes.at(i);
        insert.addBindValue(idText(id));
        insert.addBindValue(int(i));
        insert.addBindValue(nonNull(o.channel));
        insert.addBindValue(o.ok ? 1 : 0);
        insert.addBindValue(nonNull(o.link));
        insert.addBindValue(nonNull(o.postId));
        insert.addBindValue(nonNull(o.error));
        if (!insert.exec()) {
            m_lastError = insert.lastError().text();
            return false;
        }
    }
    return true;
}

bool HistoryStore::insert(const HistoryEntry &e)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QStringList channels;
    for (Channel c : e.channels)
        channels.append(rawValue(c));
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO entries ("_s + entryColumns +
              u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    q.addBindValue(idText(e.id));
    q.addBindValue(e.created.toMSecsSinceEpoch());
    q.addBindValue(rawValue(e.kind));
    q.addBindValue(rawValue(e.state));
    q.addBindValue(e.customerId ? QVariant(idText(*e.customerId)) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(nonNull(e.customerName));
    q.addBindValue(nonNull(e.caption));
    q.addBindValue(channels.join(u','));
    q.addBindValue(rawValue(e.postType));
    q.addBindValue(rawValue(e.ratio));
    q.addBindValue(nonNull(e.location));
    q.addBindValue(nonNull(e.youtubeTitle));
    q.addBindValue(rawValue(e.music));
    q.addBindValue(nonNull(e.musicFile));
    q.addBindValue(e.musicVolume);
    q.addBindValue(e.originalVolume);
    q.addBindValue(msOf(e.schedule));
    q.addBindValue(nonNull(e.mediaSource));
    q.addBindValue(e.mediaSize);
    q.addBindValue(e.isVideo ? 1 : 0);
    q.addBindValue(nonNull(e.exportPath));
    q.addBindValue(nonNull(e.accessUrl));
    q.addBindValue(nonNull(e.idempotencyKey));
    q.addBindValue(nonNull(e.servicePostId));
    q.addBindValue(nonNull(e.serviceAnswer));
    q.addBindValue(msOf(e.serviceAnswered));
    QSqlQuery search(db);
    search.prepare(u"INSERT INTO search_texts (entry_id, created_ms, customer_id, customer_name, folded) "
                   "VALUES (?, ?, ?, ?, ?)"_s);
    search.addBindValue(idText(e.id));
    search.addBindValue(e.created.toMSecsSinceEpoch());
    search.addBindValue(e.customerId ? QVariant(idText(*e.customerId)) : QVariant(QMetaType(QMetaType::QString)));
    search.addBindValue(nonNull(e.customerName));
    search.addBindValue(nonNull(e.caption.toCaseFolded()));
    if (!q.exec() || !search.exec() || !writeOutcomes(e.id, e.outcomes)) {
        if (search.lastError().isValid())
            m_lastError = search.lastError().text();
        if (q.lastError().isValid())
            m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool HistoryStore::write(const std::function<bool()> &work)
{
    if (!m_open || m_role != Role::owner)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    if (!work() || !db.commit()) {
        if (db.lastError().isValid())
            m_lastError = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool HistoryStore::record(const HistoryEntry &e)
{
    return write([&] { return insert(e); });
}

bool HistoryStore::keepDraft(const HistoryEntry &draft)
{
    return write([&] {
        QSqlQuery older(QSqlDatabase::database(m_connection, false));
        older.setForwardOnly(true);
        if (draft.customerId) {
            older.prepare(u"SELECT id FROM entries WHERE state = ? AND customer_id = ?"_s);
            older.addBindValue(rawValue(HistoryEntry::State::draft));
            older.addBindValue(idText(*draft.customerId));
        } else {
            older.prepare(u"SELECT id FROM entries WHERE state = ? AND customer_id IS NULL"_s);
            older.addBindValue(rawValue(HistoryEntry::State::draft));
        }
        if (!older.exec()) {
            m_lastError = older.lastError().text();
            return false;
        }
        QStringList replaced;
        while (older.next())
            replaced.append(older.value(0).toString());
        for (const QString &id : std::as_const(replaced)) {
            if (!erase(id))
                return false;
        }
        HistoryEntry kept = draft;
        kept.kind = HistoryEntry::Kind::draft;
        kept.state = HistoryEntry::State::draft;
        return insert(kept);
    });
}

bool HistoryStore::complete(const QUuid &id, HistoryEntry::State state, const QString &servicePostId,
                            const QList<HistoryOutcome> &outcomes)
{
    return write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET state = ?, service_post_id = ? WHERE id = ?"_s);
        q.addBindValue(rawValue(state));
        q.addBindValue(nonNull(servicePostId));
        q.addBindValue(idText(id));
        if (!q.exec() || q.numRowsAffected() != 1) {
            m_lastError = q.lastError().isValid() ? q.lastError().text() : u"no such entry"_s;
            return false;
        }
        return writeOutcomes(id, outcomes);
    });
}

bool HistoryStore::erase(const QString &id)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    for (const QString &statement : {u"DELETE FROM outcomes WHERE entry_id = ?"_s,
                                     u"DELETE FROM search_texts WHERE entry_id = ?"_s,
                                     u"DELETE FROM entries WHERE id = ?"_s}) {
        q.prepare(statement);
        q.addBindValue(id);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool HistoryStore::answered(const QUuid &id, const QString &answer)
{
    return write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET service_answer = ?, service_answer_ms = ? WHERE id = ?"_s);
        q.addBindValue(nonNull(answer));
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        q.addBindValue(idText(id));
        if (!q.exec() || q.numRowsAffected() != 1) {
            m_lastError = q.lastError().isValid() ? q.lastError().text() : u"no such entry"_s;
            return false;
        }
        return true;
    });
}

bool HistoryStore::remove(const QUuid &id)
{
    return write([&] { return erase(idText(id)); });
}

QHash<QString, QList<HistoryOutcome>> HistoryStore::outcomesOf(const QVariantList &ids) const
{
    QHash<QString, QList<HistoryOutcome>> byEntry;
    if (ids.isEmpty())
        return byEntry;
    // One statement for a whole page of entries rather than one per entry.
    const QStringList marks(ids.size(), u"?"_s);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT entry_id, channel, ok, link, post_id, error FROM outcomes WHERE entry_id IN ("_s +
              marks.join(u", "_s) + u") ORDER BY entry_id, position"_s);
    for (const QVariant &id : ids)
        q.addBindValue(id);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return byEntry;
    }
    while (q.next())
        byEntry[q.value(0).toString()].append(HistoryOutcome{q.value(1).toString(), q.value(2).toInt() != 0,
                                                             q.value(3).toString(), q.value(4).toString(),
                                                             q.value(5).toString()});
    return byEntry;
}

QList<HistoryEntry> HistoryStore::entries(const HistoryQuery &query) const
{
    QStringList where;
    QVariantList values;
    if (query.customerId) {
        where.append(u"customer_id = ?"_s);
        values.append(idText(*query.customerId));
    }
    if (!query.customerName.isEmpty()) {
        where.append(u"customer_name = ?"_s);
        values.append(query.customerName);
    }
    if (query.search.trimmed().isEmpty())
        return select(where, values, query.limit);

    // A search first finds the newest matching ids in the narrow table of folded texts, which holds
    // the same time and customer, then reads those entries whole.
    if (!m_open)
        return {};
    where.append(u"folded LIKE ? ESCAPE '\\'"_s);
    values.append(likePattern(query.search.trimmed()));
    values.append(std::max(0, query.limit));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT entry_id FROM search_texts WHERE "_s + where.join(u" AND "_s) +
              u" ORDER BY created_ms DESC, entry_id DESC LIMIT ?"_s);
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return {};
    }
    QVariantList ids;
    while (q.next())
        ids.append(q.value(0));
    if (ids.isEmpty())
        return {};
    const QStringList marks(ids.size(), u"?"_s);
    return select({u"id IN ("_s + marks.join(u", "_s) + u')'}, ids, int(ids.size()));
}

std::optional<HistoryEntry> HistoryStore::entry(const QUuid &id) const
{
    const QList<HistoryEntry> found = select({u"id = ?"_s}, {idText(id)}, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<HistoryEntry> HistoryStore::select(const QStringList &where, QVariantList values, int limit) const
{
    QList<HistoryEntry> list;
    if (!m_open)
        return list;
    QString sql = u"SELECT "_s + entryColumns + u" FROM entries"_s;
    if (!where.isEmpty())
        sql += u" WHERE "_s + where.join(u" AND "_s);
    sql += u" ORDER BY created_ms DESC, id DESC LIMIT ?"_s;
    values.append(std::max(0, limit));

    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return list;
    }
    QVariantList ids;
    while (q.next()) {
        HistoryEntry e;
        e.id = QUuid::fromString(q.value(0).toString());
        e.created = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC);
        e.kind = kindOf(q.value(2).toString());
        e.state = stateOf(q.value(3).toString());
        if (!q.value(4).isNull())
            e.customerId = QUuid::fromString(q.value(4).toString());
        e.customerName = q.value(5).toString();
        e.caption = q.value(6).toString();
        for (const QString &raw : q.value(7).toString().split(u',', Qt::SkipEmptyParts)) {
            if (const auto c = fromRaw<Channel>(raw))
                e.channels.append(*c);
        }
        e.postType = parsed(q.value(8), PostType::post);
        e.ratio = parsed(q.value(9), Ratio::portrait);
        e.location = q.value(10).toString();
        e.youtubeTitle = q.value(11).toString();
        e.music = parsed(q.value(12), MusicMode::original);
        e.musicFile = q.value(13).toString();
        e.musicVolume = q.value(14).toDouble();
        e.originalVolume = q.value(15).toDouble();
        if (!q.value(16).isNull())
            e.schedule = QDateTime::fromMSecsSinceEpoch(q.value(16).toLongLong(), Qt::UTC);
        e.mediaSource = q.value(17).toString();
        e.mediaSize = q.value(18).toLongLong();
        e.isVideo = q.value(19).toInt() != 0;
        e.exportPath = q.value(20).toString();
        e.accessUrl = q.value(21).toString();
        e.idempotencyKey = q.value(22).toString();
        e.servicePostId = q.value(23).toString();
        e.serviceAnswer = q.value(24).toString();
        if (!q.value(25).isNull())
            e.serviceAnswered = QDateTime::fromMSecsSinceEpoch(q.value(25).toLongLong(), Qt::UTC);
        ids.append(q.value(0));
        list.append(std::move(e));
    }
    QHash<QString, QList<HistoryOutcome>> outcomes = outcomesOf(ids);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].outcomes = outcomes.take(ids.at(i).toString());
    return list;
}

} // namespace lumen
