/*
 * Keeps one history entry in step with the store. begin() writes it as sending and keeps a copy
 * only if the store took it; complete() turns the posting results into outcomes and writes them
 * under that entry's id. With a null store or a failed begin() there is no entry, so complete()
 * returns at once.
 */
#include "RunHistory.h"

#include "history/HistoryStore.h"

using namespace Qt::StringLiterals;

namespace lumen {

RunHistory::RunHistory(HistoryStore *store)
    : m_store(store)
{}

void RunHistory::begin(HistoryEntry entry)
{
    // m_failed is checked too because begun() stays false after a failed write: publish() then
    // calls begin() a second time, and this keeps it from recording again.
    if (!m_store || m_entry || m_failed)
        return;
    entry.state = HistoryEntry::State::sending;
    if (m_store->isOpen() && m_store->record(entry))
        m_entry = std::move(entry);
    else
        m_failed = true;
}

HistoryOutcome RunHistory::outcomeOf(const PostResult &result)
{
    HistoryOutcome outcome;
    outcome.channel = result.channel;
    // Results carry the display name, the history the raw value. A name that matches no channel is
    // kept as it came.
    for (Channel c : EnumCases<Channel>::values) {
        if (displayName(c) == result.channel)
            outcome.channel = rawValue(c);
    }
    outcome.ok = result.ok;
    if (result.ok && result.detail.startsWith(u"http"_s))
        outcome.link = result.detail;
    if (!result.ok)
        outcome.error = result.detail;
    outcome.postId = result.postId;
    return outcome;
}

std::pair<QList<HistoryOutcome>, QString> RunHistory::outcomesOf(const QList<PostResult> &results)
{
    QList<HistoryOutcome> outcomes;
    QString servicePostId;
    for (const PostResult &r : results) {
        outcomes.append(outcomeOf(r));
        // The first non-empty id wins: "", "a", "b" gives "a".
        if (servicePostId.isEmpty())
            servicePostId = r.servicePostId;
    }
    return {outcomes, servicePostId};
}

void RunHistory::complete(const QList<PostResult> &results)
{
    if (!m_store || !m_entry)
        return;
    const auto [outcomes, servicePostId] = outcomesOf(results);
    // A request without an answer may have posted: its entry stays interrupted, to be sent again
    // under the same key.
    const bool unclear = std::any_of(results.cbegin(), results.cend(), [](const PostResult &r) { return r.unclear; });
    const HistoryEntry::State state = unclear ? HistoryEntry::State::interrupted : HistoryEntry::State::done;
    if (!m_store->complete(m_entry->id, state, servicePostId, outcomes))
        m_failed = true;
    m_entry->state = state;
    m_entry->servicePostId = servicePostId;
    m_entry->outcomes = outcomes;
}

QString RunHistory::failureSentence()
{
    return u"Der Verlauf konnte nicht gespeichert werden."_s;
}

} // namespace lumen
