// The calendar's posts: the history's entries of a span and the posts the service holds, merged by
// the service's id, read without ever making the window wait; and moving a planned post.
#include "CalendarFeed.h"

#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Profile.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "publishing/TransportError.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

using State = CalendarPost::State;

// Every id the service gave the entry's post: one per request.
QStringList serviceIdsOf(const HistoryEntry &entry)
{
    QStringList ids;
    for (const HistoryRequest &r : entry.recordedRequests()) {
        if (!r.servicePostId.isEmpty() && !ids.contains(r.servicePostId))
            ids.append(r.servicePostId);
    }
    if (!entry.servicePostId.isEmpty() && !ids.contains(entry.servicePostId))
        ids.append(entry.servicePostId);
    return ids;
}

CalendarPost postOf(const HistoryEntry &entry, const QDateTime &now)
{
    CalendarPost post;
    post.entryId = entry.id;
    post.servicePostId = serviceIdsOf(entry).value(0);
    post.customerId = entry.customerId;
    post.customerName = entry.customerName;
    post.when = entry.schedule.value_or(entry.created);
    post.text = entry.caption;
    if (const QList<HistoryMedium> media = entry.recordedMedia(); !media.isEmpty())
        post.firstMedium = media.first().medium.url.toLocalFile();
    const bool cut = entry.state == HistoryEntry::State::interrupted || entry.state == HistoryEntry::State::sending;
    const bool planned = entry.schedule && *entry.schedule > now;
    for (Channel c : entry.channels) {
        const auto outcome = std::find_if(entry.outcomes.cbegin(), entry.outcomes.cend(),
                                          [c](const HistoryOutcome &o) { return o.channel == rawValue(c); });
        State state = planned ? State::planned : State::sent;
        if (cut && apiName(c))
            state = State::interrupted;
        else if (outcome != entry.outcomes.cend() && !outcome->ok)
            state = State::failed;
        post.channels.append({c, state});
    }
    return post;
}

// What the service says of each of its channels.
State serviceState(const Ayrshare::ServicePost &post, Channel channel)
{
    if (post.failed.contains(channel))
        return State::failed;
    const QString &s = post.status;
    if (s == u"success"_s)
        return State::sent;
    if (s == u"error"_s)
        return post.failed.isEmpty() ? State::failed : State::sent;
    // pending, paused, awaiting approval, processing: not out yet.
    return State::planned;
}

void applyService(CalendarPost &post, const Ayrshare::ServicePost &service)
{
    for (Channel c : service.channels) {
        const auto line = std::find_if(post.channels.begin(), post.channels.end(),
                                       [c](const auto &l) { return l.first == c; });
        if (line != post.channels.end())
            line->second = serviceState(service, c);
        else
            post.channels.append({c, serviceState(service, c)});
    }
}

} // namespace

QList<CalendarPost> mergeCalendar(const QList<HistoryEntry> &entries, const QList<Ayrshare::ServicePost> &servicePosts,
                                  const QList<Profile> &profiles, const QDateTime &now)
{
    QList<CalendarPost> posts;
    QHash<QString, qsizetype> byServiceId;
    for (const HistoryEntry &entry : entries) {
        if (entry.kind == HistoryEntry::Kind::draft || entry.state == HistoryEntry::State::draft ||
            entry.state == HistoryEntry::State::deleted)
            continue;
        for (const QString &id : serviceIdsOf(entry))
            byServiceId.insert(id, posts.size());
        posts.append(postOf(entry, now));
    }
    QList<bool> taken(posts.size(), true);
    for (const Ayrshare::ServicePost &service : servicePosts) {
        if (const auto known = byServiceId.constFind(service.id); known != byServiceId.cend()) {
            CalendarPost &post = posts[*known];
            if (service.status == u"deleted"_s) {
                taken[*known] = false;
                continue;
            }
            post.source = CalendarPost::Source::both;
            post.profileKey = service.profileKey;
            // The service's time stands: the post may have been moved elsewhere.
            post.when = service.when();
            applyService(post, service);
            continue;
        }
        if (service.status == u"deleted"_s)
            continue;
        CalendarPost post;
        post.servicePostId = service.id;
        post.profileKey = service.profileKey;
        if (!service.profileKey.isEmpty()) {
            const auto customer = std::find_if(profiles.cbegin(), profiles.cend(),
                                               [&](const Profile &p) { return p.profileKey == service.profileKey; });
            if (customer != profiles.cend()) {
                post.customerId = customer->id;
                post.customerName = customer->name;
            }
        }
        post.when = service.when();
        post.text = service.text;
        post.firstMedium = service.mediaUrls.value(0);
        post.source = CalendarPost::Source::service;
        applyService(post, service);
        byServiceId.insert(service.id, posts.size());
        posts.append(post);
        taken.append(true);
    }
    QList<CalendarPost> kept;
    for (qsizetype i = 0; i < posts.size(); ++i) {
        if (taken.at(i))
            kept.append(posts.at(i));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CalendarPost &a, const CalendarPost &b) {
        return a.when != b.when ? a.when < b.when : a.customerName < b.customerName;
    });
    return kept;
}

CalendarFeed::CalendarFeed(PublishStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // A run, a re-send or another move changes the history: the calendar follows at once.
    connect(&m_store, &PublishStore::historyChanged, this, &CalendarFeed::rebuild);
}

CalendarFeed::~CalendarFeed()
{
    *m_alive = false;
}

void CalendarFeed::setSpan(QDateTime from, QDateTime to)
{
    m_from = from.toUTC();
    m_to = to.toUTC();
    m_servicePosts.clear();
    m_plannedSince.clear();
    refresh();
}

void CalendarFeed::refresh()
{
    const quint64 generation = ++m_generation;
    rebuild();
    askService(generation);
}

void CalendarFeed::rebuild()
{
    QList<HistoryEntry> entries;
    if (HistoryStore *history = m_store.services().history; history && m_from.isValid())
        entries = history->entriesBetween(m_from, m_to);
    for (const HistoryEntry &e : std::as_const(entries)) {
        if (!e.schedule)
            continue;
        const auto since = m_plannedSince.constFind(e.id);
        if (since != m_plannedSince.cend() && *since != *e.schedule) {
            const QStringList ids = serviceIdsOf(e);
            for (const QString &id : ids)
                m_learnedSinceAsked.insert(id, *e.schedule);
            for (Ayrshare::ServicePost &p : m_servicePosts) {
                if (ids.contains(p.id))
                    p.schedule = *e.schedule;
            }
        }
        m_plannedSince.insert(e.id, *e.schedule);
    }
    m_posts = mergeCalendar(entries, m_servicePosts, m_store.profiles(), m_store.services().clock());
    Q_EMIT postsChanged();
}

void CalendarFeed::setNote(QString note)
{
    if (note == m_note)
        return;
    m_note = std::move(note);
    Q_EMIT noteChanged();
}

void CalendarFeed::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

QCoro::Task<> CalendarFeed::askService(quint64 generation)
{
    const QString key = Secrets::apiKey();
    if (key.isEmpty() || !m_from.isValid()) {
        setNote(u"Ohne API-Schlüssel zeigt der Kalender nur die Beiträge dieses Rechners."_s);
        co_return;
    }
    // The account's own posts, then each customer's profile once.
    QStringList profileKeys{QString()};
    for (const Profile &p : m_store.profiles()) {
        if (!p.profileKey.isEmpty() && !profileKeys.contains(p.profileKey))
            profileKeys.append(p.profileKey);
    }
    const std::shared_ptr<bool> alive = m_alive;
    const Ayrshare::Connection connection{m_store.services().network, m_store.services().addresses.apiRoot,
                                          Ayrshare::Timeouts{}};
    const QDateTime from = m_from;
    const QDateTime to = m_to;
    m_learnedSinceAsked.clear();
    setLoading(true);
    QList<Ayrshare::ServicePost> found;
    std::optional<QString> trouble;
    for (const QString &profileKey : std::as_const(profileKeys)) {
        try {
            auto asking = Ayrshare::history(connection, key, profileKey, from, to);
            found += co_await std::move(asking);
        } catch (const PublishError &e) {
            trouble = e.text();
        } catch (...) {
            trouble = u"Posting-Dienst nicht erreichbar – nur die Beiträge dieses Rechners."_s;
        }
        // Closed, or another span asked for since: this answer belongs to nobody.
        if (!*alive || generation != m_generation)
            co_return;
        if (trouble)
            break;
    }
    if (!trouble) {
        m_servicePosts = found;
        for (Ayrshare::ServicePost &p : m_servicePosts) {
            if (const auto learned = m_learnedSinceAsked.constFind(p.id); learned != m_learnedSinceAsked.cend())
                p.schedule = *learned;
        }
        m_plannedSince.clear(); // else the service's answer is the newest word now
    }
    setNote(trouble.value_or(QString()));
    rebuild();
    setLoading(false);
}

QCoro::Task<std::optional<QString>> CalendarFeed::move(CalendarPost post, QDateTime when)
{
    when = when.toUTC();
    if (!post.movable())
        co_return u"Nur geplante Beiträge lassen sich verschieben."_s;
    if (when <= m_store.services().clock().addSecs(60))
        co_return u"Der Zeitpunkt liegt in der Vergangenheit – der Posting-Dienst würde sofort veröffentlichen."_s;
    const QString key = Secrets::apiKey();
    if (key.isEmpty())
        co_return u"Posting-Dienst noch nicht verbunden (Einstellungen › API-Schlüssel)."_s;
    HistoryStore *history = m_store.services().history;
    std::optional<HistoryEntry> entry;
    if (post.entryId && history)
        entry = history->entry(*post.entryId);
    // The profile the post went to, as this computer holds it: a post must never be moved under
    // another account's key.
    QString profileKey = post.profileKey;
    QStringList ids{post.servicePostId};
    if (entry) {
        ids = serviceIdsOf(*entry);
        if (entry->customerId) {
            const auto customer = std::find_if(m_store.profiles().cbegin(), m_store.profiles().cend(),
                                               [&](const Profile &p) { return p.id == *entry->customerId; });
            if (customer == m_store.profiles().cend())
                co_return u"Der Kunde „%1“ ist nicht mehr da; ohne sein Profil geht nichts an den Posting-Dienst."_s
                    .arg(entry->customerName);
            profileKey = customer->profileKey;
        } else {
            profileKey.clear();
        }
        if (!entry->profileProof.isEmpty() && entry->profileProofFor(profileKey) != entry->profileProof)
            co_return u"Der Profil-Schlüssel des Kunden „%1“ ist nicht mehr der, mit dem der Beitrag gesendet wurde."_s
                .arg(entry->customerName);
    }
    // The calendar may close while the service answers; what the service agreed to is still kept in
    // the history, which outlives it.
    const std::shared_ptr<bool> alive = m_alive;
    const QPointer<PublishStore> store(&m_store);
    const Ayrshare::Connection connection{m_store.services().network, m_store.services().addresses.apiRoot,
                                          Ayrshare::Timeouts{}};
    for (const QString &id : std::as_const(ids)) {
        try {
            auto moving = Ayrshare::reschedule(connection, id, when, key, profileKey);
            co_await std::move(moving);
        } catch (const PublishError &e) {
            co_return e.text();
        } catch (const TransportError &e) {
            co_return u"Keine Verbindung: "_s + e.description();
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
        if (!store)
            co_return std::nullopt;
    }
    // Agreed: now the history and the calendar follow.
    const bool kept = !entry || !history || history->rescheduled(entry->id, when);
    if (*alive) {
        for (const QString &id : std::as_const(ids))
            m_learnedSinceAsked.insert(id, when);
        for (Ayrshare::ServicePost &p : m_servicePosts) {
            if (ids.contains(p.id))
                p.schedule = when;
        }
    }
    Q_EMIT store->historyChanged(); // the calendar, if still open, follows from it
    if (!kept)
        co_return u"Verschoben, aber der Verlauf konnte nicht gespeichert werden."_s;
    co_return std::nullopt;
}

} // namespace lumen
