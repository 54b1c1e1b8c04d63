// A run's posting requests: the channels grouped by the words they get, and each request sent in
// turn with its state kept in the history, so a run ended on the way shows what may have arrived.
#include "RunSupport.h"

#include "history/HistoryStore.h"
#include "preflight/NetworkLimits.h"
#include "publishing/RunHistory.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumen {

QList<Channel> PublishStore::RunRecord::channels() const
{
    QList<Channel> all;
    for (const Request &r : requests) {
        for (Channel c : r.job.channels) {
            if (!all.contains(c))
                all.append(c);
        }
    }
    return all;
}

QList<HistoryRequest> PublishStore::RunRecord::recorded(const QUuid &entry) const
{
    QList<HistoryRequest> list;
    for (const Request &r : requests) {
        if (r.entry != entry)
            continue;
        HistoryRequest h;
        h.channels = r.job.channels;
        h.idempotencyKey = r.job.idempotencyKey;
        h.state = r.state;
        if (r.state == HistoryRequest::State::answered) {
            const auto [outcomes, servicePostId] = RunHistory::outcomesOf(r.results);
            h.outcomes = outcomes;
            h.servicePostId = servicePostId;
        }
        list.append(h);
    }
    return list;
}

int PublishStore::RunRecord::lastRequestOf(Channel channel) const
{
    for (int i = int(requests.size()) - 1; i >= 0; --i) {
        if (requests.at(i).job.channels.contains(channel))
            return i;
    }
    return -1;
}

namespace sending {

PostResult resultOf(const HistoryOutcome &outcome)
{
    PostResult r;
    const auto channel = fromRaw<Channel>(outcome.channel);
    r.channel = channel ? displayName(*channel) : outcome.channel;
    r.ok = outcome.ok;
    r.detail = outcome.ok ? (outcome.link.isEmpty() ? u"Gepostet"_s : outcome.link) : outcome.error;
    r.postId = outcome.postId;
    return r;
}

QList<PostResult> replaced(QList<PostResult> lines, const QList<PostResult> &fresh)
{
    for (const PostResult &r : fresh) {
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const PostResult &old) { return old.channel == r.channel; });
        if (line != lines.end())
            *line = r;
        else
            lines.append(r);
    }
    return lines;
}

QList<HistoryOutcome> replaced(QList<HistoryOutcome> outcomes, const QList<HistoryOutcome> &fresh)
{
    for (const HistoryOutcome &o : fresh) {
        const auto line = std::find_if(outcomes.begin(), outcomes.end(),
                                       [&](const HistoryOutcome &old) { return old.channel == o.channel; });
        if (line != outcomes.end())
            *line = o;
        else
            outcomes.append(o);
    }
    return outcomes;
}

} // namespace sending

QList<Ayrshare::Job> PublishStore::jobsFor(const Composition &post, const QList<Channel> &serviceChannels) const
{
    // What a request carries for all its networks at once: the text, the first comment (sent only
    // to networks that take one) and the comments closed (TikTok's choice, which the service takes
    // for the whole request). Everything else is per network inside the request.
    struct Words
    {
        QString text;
        QString comment;
        bool commentsClosed = false;
        bool operator==(const Words &) const = default;
    };
    const auto wordsOf = [&](Channel c) {
        return Words{post.textFor(c),
                     limits().takes(Measure::firstComment, c, post.postType) ? post.firstComment : QString(),
                     c == Channel::tiktok && post.options.tiktokCommentsOff};
    };
    QList<Words> groups;
    QList<QList<Channel>> members;
    for (Channel c : serviceChannels) {
        const Words words = wordsOf(c);
        const qsizetype at = groups.indexOf(words);
        if (at >= 0) {
            members[at].append(c);
        } else {
            groups.append(words);
            members.append(QList<Channel>{c});
        }
    }
    QList<Ayrshare::Job> jobs;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        Ayrshare::Job job = jobFor(post, members.at(i));
        job.firstComment = groups.at(i).comment;
        job.idempotencyKey = sending::freshIdempotencyKey();
        jobs.append(job);
    }
    return jobs;
}

void PublishStore::recordRequests(const RunRecord &run, const QUuid &entry)
{
    if (!run.history || entry.isNull())
        return;
    if (!run.history->requestsChanged(entry, run.recorded(entry)))
        report(RunHistory::failureSentence(), StatusKind::error);
}

QCoro::Task<QList<PostResult>> PublishStore::sendRequests(std::shared_ptr<RunRecord> run, QList<int> which, QString key,
                                                          Ayrshare::XApp xApp)
{
    QPointer<PublishStore> self(this);
    const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}};
    QList<PostResult> results;
    for (qsizetype n = 0; n < which.size(); ++n) {
        const int i = which.at(n);
        Ayrshare::Job job = run->requests.at(i).job;
        job.mediaURLs = run->addresses;
        QString words = job.schedule ? u"Wird eingeplant"_s : u"Wird gepostet"_s;
        if (which.size() > 1)
            words += u" (%1 von %2)"_s.arg(n + 1).arg(which.size());
        report(words + u" …"_s, StatusKind::info);
        // Durable before it goes: a run ended from here on shows that this request may have arrived.
        run->requests[i].state = HistoryRequest::State::sent;
        recordRequests(*run, run->requests.at(i).entry);
        QList<PostResult> lines;
        try {
            auto sending = Ayrshare::post(connection, job, key, xApp);
            lines = co_await std::move(sending);
            if (!self)
                co_return results;
            run->requests[i].state = HistoryRequest::State::answered;
            run->requests[i].unanswered = false;
        } catch (...) {
            if (!self)
                co_return results;
            const sending::Ending ending = sending::endingOf(std::current_exception(), true);
            RunRecord::Request &request = run->requests[i];
            if (ending.unanswered) {
                request.unanswered = true;
                lines = sending::unclearResults(job.channels);
            } else {
                // Refused by the service, or it never got there: either way it posted nothing.
                request.state = ending.answered ? HistoryRequest::State::answered : HistoryRequest::State::waiting;
                request.unanswered = false;
                lines = sending::failedResults(job.channels, ending.failure);
            }
        }
        run->requests[i].results = lines;
        recordRequests(*run, run->requests.at(i).entry);
        results += lines;
    }
    co_return results;
}

} // namespace lumen
