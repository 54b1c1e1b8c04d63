#include "HistoryStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QCryptographicHash>
#include <QSysInfo>
#include <QTimeZone>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

const QString entryColumns =
    u"id, created_ms, kind, state, customer_id, customer_name, caption, channels, post_type, ratio, "
    "location, youtube_title, music, music_file, music_volume, original_volume, schedule_ms, media_source, "
    "media_size, is_video, export_path, access_url, idempotency_key, service_post_id, service_answer, "
    "service_answer_ms, request_channels, profile_proof, media, words, requests, member, device, outbox"_s;

// What the calendar reads of a span's entries: the same columns in the same places, those it shows
// nothing of given as empty values, so the thousands of entries of a month read quicker.
const QString calendarColumns =
    u"id, created_ms, kind, state, customer_id, customer_name, caption, channels, post_type, ratio, "
    "'', '', music, '', 0, 0, schedule_ms, media_source, 0, is_video, '', '', idempotency_key, "
    "service_post_id, '', NULL, request_channels, '', media, '', requests, member, '', 0"_s;

// [{"file", "kind", "focus", …, "size", "export", "accessUrl"}, …]; empty for none.
QString mediaText(const QList<HistoryMedium> &media)
{
    if (media.isEmpty())
        return u""_s;
    QJsonArray list;
    for (const HistoryMedium &m : media)
        list.append(m.toJson());
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<HistoryMedium> mediaOf(const QString &text)
{
    QList<HistoryMedium> media;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        if (const std::optional<HistoryMedium> medium = HistoryMedium::fromJson(v.toObject()))
            media.append(*medium);
    }
    return media;
}

QString jsonText(const QJsonObject &object)
{
    if (object.isEmpty())
        return u""_s;
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// [{"channels", "idempotencyKey", "state", "postId", "outcomes"}, …]; empty for none.
QString requestsText(const QList<HistoryRequest> &requests)
{
    if (requests.isEmpty())
        return u""_s;
    QJsonArray list;
    for (const HistoryRequest &r : requests)
        list.append(r.toJson());
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<HistoryRequest> requestsOf(const QString &text)
{
    QList<HistoryRequest> requests;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        if (const std::optional<HistoryRequest> request = HistoryRequest::fromJson(v.toObject()))
            requests.append(*request);
    }
    return requests;
}

QString channelList(const QList<Channel> &channels)
{
    QStringList raw;
    for (Channel c : channels)
        raw.append(rawValue(c));
    return raw.join(u',');
}

QList<Channel> channelsOf(const QVariant &list)
{
    QList<Channel> channels;
    for (const QString &raw : list.toString().split(u',', Qt::SkipEmptyParts)) {
        if (const auto c = fromRaw<Channel>(raw))
            channels.append(*c);
    }
    return channels;
}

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
    , m_member(TeamDatabase::loginName())
    , m_device(thisDevice())
    , m_connection(u"history-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_open = open();
}

HistoryStore::HistoryStore(const TeamDatabase &team, const QString &password, Role role)
    : HistoryStore(team, password, role, QString())
{
    m_open = openServer(team, password);
}

HistoryStore::HistoryStore(const TeamDatabase &team, const QString &password, Role role, const QString &notReached)
    : m_path(u"%1@%2:%3/%4"_s.arg(team.user, team.host).arg(team.port).arg(team.database))
    , m_role(role)
    , m_engine(Engine::postgres)
    , m_member(team.member.isEmpty() ? TeamDatabase::loginName() : team.member)
    , m_device(thisDevice())
    , m_team(team)
    , m_password(password)
    , m_connection(u"history-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_notice(notReached)
{
}

QString HistoryStore::thisDevice()
{
    // The machine's id with the login: two people on one computer are two senders. Hashed, so the
    // shared database learns nothing it could use elsewhere.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QSysInfo::machineUniqueId());
    hash.addData(QByteArray(":") + QByteArray::number(::getuid()));
    return QString::fromLatin1(hash.result().toHex().left(32));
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
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO entries ("_s + entryColumns +
              u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    q.addBindValue(idText(e.id));
    q.addBindValue(e.created.toMSecsSinceEpoch());
    q.addBindValue(rawValue(e.kind));
    q.addBindValue(rawValue(e.state));
    q.addBindValue(e.customerId ? QVariant(idText(*e.customerId)) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(nonNull(e.customerName));
    q.addBindValue(nonNull(e.caption));
    q.addBindValue(nonNull(channelList(e.channels)));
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
    q.addBindValue(nonNull(channelList(e.requestChannels)));
    q.addBindValue(nonNull(e.profileProof));
    q.addBindValue(mediaText(e.media));
    q.addBindValue(jsonText(e.words));
    q.addBindValue(requestsText(e.requests));
    q.addBindValue(nonNull(e.member.isEmpty() ? m_member : e.member));
    q.addBindValue(nonNull(m_device));
    q.addBindValue(m_outbox);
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

bool HistoryStore::notify(const QString &topic)
{
    if (m_engine != Engine::postgres)
        return true;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(u"SELECT pg_notify(?, ?)"_s);
    q.addBindValue(notificationChannel.toString());
    q.addBindValue(topic);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool HistoryStore::write(const std::function<bool()> &work, const QString &topic)
{
    if (!isWritable())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    if (!work() || !notify(topic) || !db.commit()) {
        if (db.lastError().isValid())
            m_lastError = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool HistoryStore::record(const HistoryEntry &e)
{
    if (HistoryStore *here = standIn())
        return here->record(e);
    if (write([&] { return insert(e); })) {
        // A run on its way: should the server go before it is answered, its entry goes on here.
        if (m_fallback && e.state == HistoryEntry::State::sending)
            m_inFlight.insert(e.id, e);
        return true;
    }
    return wentAway() && m_fallback->record(e);
}

bool HistoryStore::keepDraft(const HistoryEntry &draft)
{
    if (HistoryStore *here = standIn())
        return here->keepDraft(draft);
    const bool written = write([&] {
        QSqlQuery older(QSqlDatabase::database(m_connection, false));
        older.setForwardOnly(true);
        // In a team's history a draft is a customer's and a manager's: a colleague's stays.
        const bool shared = m_engine == Engine::postgres;
        QString sql = draft.customerId ? u"SELECT id FROM entries WHERE state = ? AND customer_id = ?"_s
                                       : u"SELECT id FROM entries WHERE state = ? AND customer_id IS NULL"_s;
        if (shared)
            sql += u" AND member = ?"_s;
        older.prepare(sql);
        older.addBindValue(rawValue(HistoryEntry::State::draft));
        if (draft.customerId)
            older.addBindValue(idText(*draft.customerId));
        if (shared)
            older.addBindValue(nonNull(draft.member.isEmpty() ? m_member : draft.member));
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
    return written || (wentAway() && m_fallback->keepDraft(draft));
}

bool HistoryStore::complete(const QUuid &id, HistoryEntry::State state, const QString &servicePostId,
                            const QList<HistoryOutcome> &outcomes)
{
    if (HistoryStore *here = standInFor(id))
        return here->complete(id, state, servicePostId, outcomes);
    const bool written = write([&] {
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
    if (written) {
        m_inFlight.remove(id);
        return true;
    }
    return wentAway() && standInFor(id)->complete(id, state, servicePostId, outcomes);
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
    if (HistoryStore *here = standInFor(id))
        return here->answered(id, answer);
    const bool written = write([&] {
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
    return written || (wentAway() && standInFor(id)->answered(id, answer));
}

bool HistoryStore::mediaChanged(const QUuid &id, const QList<HistoryMedium> &media)
{
    if (HistoryStore *here = standInFor(id))
        return here->mediaChanged(id, media);
    HistoryEntry first;
    first.setMedia(media);
    const bool written = write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET media = ?, export_path = ?, access_url = ? WHERE id = ?"_s);
        q.addBindValue(mediaText(media));
        q.addBindValue(nonNull(first.exportPath));
        q.addBindValue(nonNull(first.accessUrl));
        q.addBindValue(idText(id));
        if (!q.exec() || q.numRowsAffected() != 1) {
            m_lastError = q.lastError().isValid() ? q.lastError().text() : u"no such entry"_s;
            return false;
        }
        return true;
    });
    if (written) {
        if (auto it = m_inFlight.find(id); it != m_inFlight.end())
            it->setMedia(media);
        return true;
    }
    return wentAway() && standInFor(id)->mediaChanged(id, media);
}

bool HistoryStore::requestsChanged(const QUuid &id, const QList<HistoryRequest> &requests)
{
    if (HistoryStore *here = standInFor(id))
        return here->requestsChanged(id, requests);
    const bool written = write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET requests = ? WHERE id = ?"_s);
        q.addBindValue(requestsText(requests));
        q.addBindValue(idText(id));
        if (!q.exec() || q.numRowsAffected() != 1) {
            m_lastError = q.lastError().isValid() ? q.lastError().text() : u"no such entry"_s;
            return false;
        }
        return true;
    });
    if (written) {
        if (auto it = m_inFlight.find(id); it != m_inFlight.end())
            it->requests = requests;
        return true;
    }
    return wentAway() && standInFor(id)->requestsChanged(id, requests);
}

bool HistoryStore::remove(const QUuid &id)
{
    if (HistoryStore *here = standInFor(id))
        return here->remove(id);
    return write([&] { return erase(idText(id)); }) || (wentAway() && standInFor(id)->remove(id));
}

QHash<QString, QList<HistoryOutcome>> HistoryStore::outcomesOf(const QVariantList &ids) const
{
    QHash<QString, QList<HistoryOutcome>> byEntry;
    if (ids.isEmpty())
        return byEntry;
    // The ids go as one bound JSON array: a statement with thousands of bound values is slow to
    // bind in the driver, which looks each one's name up among all of them.
    QJsonArray list;
    for (const QVariant &id : ids)
        list.append(id.toString());
    const QString among = m_engine == Engine::postgres ? u"SELECT json_array_elements_text(?::json)"_s
                                                       : u"SELECT value FROM json_each(?)"_s;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT entry_id, channel, ok, link, post_id, error FROM outcomes WHERE entry_id IN ("_s + among +
              u") ORDER BY entry_id, position"_s);
    q.addBindValue(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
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
    if (const HistoryStore *here = standIn())
        return here->entries(query);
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
    const bool searching = !query.search.trimmed().isEmpty();
    if (query.state) {
        // The narrow table of a search holds no state; an entry's state is looked up by its id.
        where.append(searching ? u"entry_id IN (SELECT id FROM entries WHERE state = ?)"_s : u"state = ?"_s);
        values.append(rawValue(*query.state));
    }
    if (!searching)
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

int HistoryStore::interruptedCount() const
{
    if (const HistoryStore *here = standIn())
        return here->interruptedCount();
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(u"SELECT count(*) FROM entries WHERE state = ?"_s);
    q.addBindValue(rawValue(HistoryEntry::State::interrupted));
    if (!q.exec() || !q.next()) {
        m_lastError = q.lastError().text();
        return 0;
    }
    return q.value(0).toInt();
}

bool HistoryStore::canReadEntries() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(u"SELECT "_s + entryColumns + u" FROM entries LIMIT 0"_s) &&
           q.exec(u"SELECT entry_id, position, channel, ok, link, post_id, error FROM outcomes LIMIT 0"_s) &&
           q.exec(u"SELECT entry_id, created_ms, customer_id, customer_name, folded FROM search_texts LIMIT 0"_s);
}

std::optional<HistoryEntry> HistoryStore::entry(const QUuid &id) const
{
    if (const HistoryStore *here = standIn())
        return here->entry(id);
    const QList<HistoryEntry> found = select({u"id = ?"_s}, {idText(id)}, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<HistoryEntry> HistoryStore::entriesBetween(const QDateTime &from, const QDateTime &to) const
{
    if (const HistoryStore *here = standIn())
        return here->entriesBetween(from, to);
    // Planned posts by their planned time, the others by their time of sending; a month of a busy
    // agency is a few thousand entries, all of them wanted.
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = to.toMSecsSinceEpoch();
    QList<HistoryEntry> list = select(
        {u"kind <> ?"_s,
         u"((schedule_ms IS NOT NULL AND schedule_ms >= ? AND schedule_ms < ?) OR "
         "(schedule_ms IS NULL AND created_ms >= ? AND created_ms < ?))"_s},
        {rawValue(HistoryEntry::Kind::draft), start, end, start, end}, 100000, calendarColumns);
    std::reverse(list.begin(), list.end());
    return list;
}

bool HistoryStore::rescheduled(const QUuid &id, const QDateTime &when)
{
    if (HistoryStore *here = standInFor(id))
        return here->rescheduled(id, when);
    const bool written = write([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(u"UPDATE entries SET schedule_ms = ? WHERE id = ?"_s);
        q.addBindValue(when.toMSecsSinceEpoch());
        q.addBindValue(idText(id));
        if (!q.exec() || q.numRowsAffected() != 1) {
            m_lastError = q.lastError().isValid() ? q.lastError().text() : u"no such entry"_s;
            return false;
        }
        return true;
    });
    return written || (wentAway() && standInFor(id)->rescheduled(id, when));
}

QList<HistoryEntry> HistoryStore::select(const QStringList &where, QVariantList values, int limit,
                                         const QString &columns) const
{
    QList<HistoryEntry> list;
    if (!m_open)
        return list;
    QString sql = u"SELECT "_s + (columns.isEmpty() ? entryColumns : columns) + u" FROM entries"_s;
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
        e.channels = channelsOf(q.value(7));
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
        e.requestChannels = channelsOf(q.value(26));
        e.profileProof = q.value(27).toString();
        if (QList<HistoryMedium> media = mediaOf(q.value(28).toString()); !media.isEmpty())
            e.setMedia(std::move(media));
        e.words = QJsonDocument::fromJson(q.value(29).toString().toUtf8()).object();
        e.requests = requestsOf(q.value(30).toString());
        e.member = q.value(31).toString();
        ids.append(q.value(0));
        list.append(std::move(e));
    }
    QHash<QString, QList<HistoryOutcome>> outcomes = outcomesOf(ids);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].outcomes = outcomes.take(ids.at(i).toString());
    return list;
}

} // namespace lumen
