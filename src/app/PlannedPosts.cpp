// Planned posts in the history: their state looked up at the service, and taking them back.
#include "app/PublishStore.h"

#include "publishing/Ayrshare.h"
#include "publishing/RunHistory.h"
#include "publishing/TransportError.h"
#include "history/HistoryStore.h"
#include "model/PublishError.h"
#include "model/Secrets.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// A planned post the service knows by its id; nothing for any other entry.
std::optional<HistoryEntry> plannedEntry(HistoryStore *history, const QUuid &id)
{
    if (!history)
        return std::nullopt;
    std::optional<HistoryEntry> entry = history->entry(id);
    // An entry that fails one of these tests is treated as if it did not exist, so both callers
    // end without a word. Once deletePlanned or refreshPlanned has recorded an entry as deleted,
    // its state is no longer done and a second call stops here.
    if (!entry || !entry->schedule || entry->servicePostId.isEmpty() || entry->state != HistoryEntry::State::done)
        return std::nullopt;
    return entry;
}

// The service's posts of a planned entry, one per request, each with the channels it carries.
QList<std::pair<QString, QList<Channel>>> servicePostsOf(const HistoryEntry &entry)
{
    QList<std::pair<QString, QList<Channel>>> posts;
    for (const HistoryRequest &r : entry.recordedRequests()) {
        if (!r.servicePostId.isEmpty())
            posts.append({r.servicePostId, r.channels});
    }
    if (posts.isEmpty())
        posts.append({entry.servicePostId, entry.channels});
    return posts;
}

QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind the pointer is found. Handlers are tried in order, so the
    // two specific types stand before the general one. The pointer must hold an exception.
    try {
        std::rethrow_exception(failure);
    } catch (const PublishError &e) {
        return e.text();
    } catch (const TransportError &e) {
        return u"Keine Verbindung: "_s + e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

QCoro::Task<> PublishStore::refreshPlanned(QUuid entryId)
{
    HistoryStore *history = m_services.history;
    const std::optional<HistoryEntry> entry = plannedEntry(history, entryId);
    if (!entry)
        co_return;
    QPointer<PublishStore> self(this);
    Ayrshare::Job job;
    job.postType = entry->postType;
    job.schedule = entry->schedule;
    try {
        job.profileKey = sentProfileKey(*entry);
    } catch (const PublishError &e) {
        report(e.text(), StatusKind::error);
        co_return;
    }
    report(u"Status wird abgerufen …"_s, StatusKind::info);
    try {
        // A post whose networks got different words is one service post per request.
        QList<PostResult> results;
        for (const auto &[postId, channels] : servicePostsOf(*entry)) {
            job.channels = channels;
            auto asking = Ayrshare::lookup({m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}},
                                           postId, job, Secrets::apiKey());
            results += co_await std::move(asking);
            if (!self)
                co_return;
        }
        QList<HistoryOutcome> outcomes = RunHistory::outcomesOf(results).first;
        // Hand-offs are not the service's: their lines stay as they were.
        for (const HistoryOutcome &old : entry->outcomes) {
            const auto channel = fromRaw<Channel>(old.channel);
            if (!channel || !apiName(*channel))
                outcomes.append(old);
        }
        const bool deleted = std::all_of(results.cbegin(), results.cend(),
                                         [](const PostResult &r) { return r.detail == u"Gelöscht"_s; }) &&
                             !results.isEmpty();
        if (!history->complete(entryId, deleted ? HistoryEntry::State::deleted : HistoryEntry::State::done,
                               entry->servicePostId, outcomes))
            report(RunHistory::failureSentence(), StatusKind::error);
        else
            report(u"Status abgerufen."_s, StatusKind::ok);
    } catch (...) {
        if (self)
            report(failureText(std::current_exception()), StatusKind::error);
    }
    if (self)
        Q_EMIT historyChanged();
}

QCoro::Task<> PublishStore::deletePlanned(QUuid entryId)
{
    HistoryStore *history = m_services.history;
    const std::optional<HistoryEntry> entry = plannedEntry(history, entryId);
    if (!entry)
        co_return;
    QPointer<PublishStore> self(this);
    QString profileKey;
    try {
        profileKey = sentProfileKey(*entry);
    } catch (const PublishError &e) {
        report(e.text(), StatusKind::error);
        co_return;
    }
    report(u"Geplanter Beitrag wird gelöscht …"_s, StatusKind::info);
    // The entry keeps the service's answer either way: a refused deletion leaves a post planned that
    // the manager meant to take back, which must stay visible.
    std::optional<QString> refusal;
    // Every service post of the entry goes (one per request); the first refusal stops and is kept.
    for (const auto &[postId, channels] : servicePostsOf(*entry)) {
        try {
            auto deleting = Ayrshare::deletePost(
                {m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}}, postId, Secrets::apiKey(),
                profileKey);
            co_await std::move(deleting);
        } catch (...) {
            refusal = failureText(std::current_exception());
        }
        if (!self)
            co_return;
        if (refusal)
            break;
    }
    bool kept = true;
    if (refusal) {
        kept = history->answered(entryId, u"Löschen fehlgeschlagen: "_s + *refusal);
        report(*refusal, StatusKind::error);
    } else {
        QList<HistoryOutcome> outcomes;
        for (Channel c : entry->channels) {
            if (apiName(c))
                outcomes.append({rawValue(c), false, {}, {}, u"Gelöscht"_s});
        }
        kept = history->complete(entryId, HistoryEntry::State::deleted, entry->servicePostId, outcomes) &&
               history->answered(entryId, u"Vom Posting-Dienst gelöscht."_s);
        report(u"Geplanter Beitrag gelöscht."_s, StatusKind::ok);
    }
    if (!kept)
        report(m_status + u' ' + RunHistory::failureSentence(), m_statusKind);
    Q_EMIT historyChanged();
}

} // namespace lumen
