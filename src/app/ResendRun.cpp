// Sending a post again: the failed channels of the last run, a request that went unanswered, and an
// interrupted run of the history. None of them may post twice or reach another account.
#include "RunSupport.h"

#include "ProgressThrottle.h"
#include "publishing/RunHistory.h"
#include "publishing/TransportError.h"
#include "history/HistoryStore.h"
#include "model/Paths.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "preflight/NetworkLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// A recorded export is uploaded only from inside the exports folder, and only a regular file: the
// history is a file on disk, and a path changed in it must not send any other file of the computer.
void requireExport(const QString &path, const QString &mediaName)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        throw PublishError(u"Die Datei „%1“ fehlt; der Beitrag lässt sich nicht erneut senden."_s.arg(
            path.isEmpty() ? mediaName : file.fileName()));
    const QString folder = QFileInfo(Paths::exports()).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    if (!file.isFile() || folder.isEmpty() || !real.startsWith(folder + u'/'))
        throw PublishError(u"Die Datei „%1“ liegt nicht im Export-Ordner; der Beitrag wird nicht erneut "
                           "gesendet."_s.arg(file.fileName()));
}

} // namespace

QString PublishStore::sentProfileKey(const HistoryEntry &entry) const
{
    QString key;
    QString name = entry.customerName;
    if (entry.customerId) {
        const auto customer = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                           [&](const Profile &p) { return p.id == *entry.customerId; });
        if (customer == m_profiles.cend())
            throw PublishError(u"Der Kunde „%1“ ist nicht mehr da; ohne sein Profil geht nichts an den "
                               "Posting-Dienst."_s.arg(name));
        key = customer->profileKey;
        name = customer->name;
    }
    // Entries kept before the proof was recorded can only be held to their customer.
    if (!entry.profileProof.isEmpty() && entry.profileProofFor(key) != entry.profileProof)
        throw PublishError(u"Der Profil-Schlüssel des Kunden „%1“ ist nicht mehr der, mit dem der Beitrag "
                           "gesendet wurde; ohne ihn geht nichts an den Posting-Dienst."_s.arg(name));
    return key;
}

QCoro::Task<> PublishStore::retryFailed()
{
    const QList<Channel> channels = failedServiceChannels();
    if (m_busy || channels.isEmpty())
        co_return;
    setBusy(true);
    QPointer<PublishStore> self(this);
    // The record is shared, so a new run cannot pull it away while this one waits.
    const std::shared_ptr<RunRecord> run = m_lastRun;
    // The keys are read afresh: fixing a refused or wrong key in the settings is a reason to retry.
    const QString key = Secrets::apiKey();
    const Ayrshare::XApp xApp = sending::storedXApp();
    // A copy: retries are added to the requests below.
    const Ayrshare::Job first = run->requests.first().job;
    const bool scheduled = first.schedule.has_value();

    // A request that went out unanswered is sent again as it was: under its key the service posts it
    // once at most. A request that failed is sent anew for its failed channels, under a fresh key
    // (under the old one the service would answer with that request's outcome).
    QList<int> again;
    QList<std::pair<int, QList<Channel>>> anew;
    for (Channel c : channels) {
        const int i = run->lastRequestOf(c);
        if (run->requests.at(i).unanswered) {
            if (!again.contains(i))
                again.append(i);
            continue;
        }
        const auto group = std::find_if(anew.begin(), anew.end(), [i](const auto &g) { return g.first == i; });
        if (group != anew.end())
            group->second.append(c);
        else
            anew.append({i, QList<Channel>{c}});
    }

    QList<PostResult> fresh;
    RunHistory history(run->history);
    std::optional<QString> failure;
    try {
        Ayrshare::checkKeys(key, first.profileKey, xApp, channels.contains(Channel::x));
    } catch (const PublishError &e) {
        failure = e.text();
    }
    const std::optional<QString> refusedKey = failure;
    if (!failure) {
        try {
            // Exports whose upload failed are uploaded now, once; uploaded ones are reused by their address.
            if (!run->allUploaded()) {
                auto uploading = uploadMissing(run, key);
                co_await std::move(uploading);
                if (!self)
                    co_return;
            }
        } catch (...) {
            failure = sending::endingOf(std::current_exception(), false).failure;
        }
    }
    if (failure) {
        // Nothing went out: the lines say why, and an unanswered request stays unclear.
        for (Channel c : channels) {
            const bool unclear = run->requests.at(run->lastRequestOf(c)).unanswered;
            fresh += unclear ? sending::unclearResults({c}) : sending::failedResults({c}, *failure);
        }
    } else {
        setPublishProgress(std::nullopt);
        QList<int> indices = again;
        if (!anew.isEmpty()) {
            // The retry's entry is the run's post, whatever the composer shows by now.
            HistoryEntry retried = run->entry.value_or(HistoryEntry{});
            retried.id = QUuid::createUuid();
            retried.created = m_services.clock();
            retried.kind = HistoryEntry::Kind::retry;
            retried.channels.clear();
            retried.requestChannels.clear();
            retried.requests.clear();
            QList<RunRecord::Request> added;
            for (const auto &[i, failed] : std::as_const(anew)) {
                RunRecord::Request request{run->requests.at(i).job, QUuid(), HistoryRequest::State::waiting, false, {}};
                request.job.channels = failed;
                request.job.idempotencyKey = sending::freshIdempotencyKey();
                retried.channels += failed;
                retried.requestChannels += failed;
                retried.requests.append(HistoryRequest{failed, request.job.idempotencyKey, HistoryRequest::State::waiting, {}, {}});
                added.append(request);
            }
            QList<HistoryMedium> media = retried.recordedMedia();
            for (qsizetype i = 0; i < media.size() && i < run->addresses.size(); ++i)
                media[i].accessUrl = run->addresses.at(i);
            retried.setMedia(media);
            retried.idempotencyKey = added.first().job.idempotencyKey;
            retried.profileProof = retried.profileProofFor(first.profileKey);
            retried.servicePostId.clear();
            retried.serviceAnswer.clear();
            retried.serviceAnswered.reset();
            retried.outcomes.clear();
            history.begin(std::move(retried));
            for (RunRecord::Request &request : added) {
                request.entry = history.entry() ? history.entry()->id : QUuid();
                indices.append(int(run->requests.size()));
                run->requests.append(request);
            }
        }
        auto sending = sendRequests(run, indices, key, xApp);
        fresh = co_await std::move(sending);
        if (!self)
            co_return;
    }
    setPublishProgress(std::nullopt);

    // Each retried channel's line is replaced where it stood; every other line stays as it was.
    const QList<PostResult> merged = sending::replaced(m_lastResults, fresh);
    // The requests sent again complete the entries they were left unclear in, once none of an
    // entry's requests is unclear any more: with its lines as they are now.
    QSet<QUuid> settled;
    for (int i : std::as_const(again)) {
        const QUuid entry = run->requests.at(i).entry;
        if (!entry.isNull() && !run->requests.at(i).unanswered)
            settled.insert(entry);
    }
    for (const RunRecord::Request &r : std::as_const(run->requests)) {
        if (r.unanswered)
            settled.remove(r.entry);
    }
    for (const QUuid &entry : std::as_const(settled)) {
        const std::optional<HistoryEntry> kept = run->history->entry(entry);
        if (!kept)
            continue;
        QList<HistoryOutcome> outcomes = kept->outcomes;
        QString servicePostId = kept->servicePostId;
        for (const RunRecord::Request &r : std::as_const(run->requests)) {
            if (r.entry != entry)
                continue;
            const auto [lines, id] = RunHistory::outcomesOf(r.results);
            outcomes = sending::replaced(outcomes, lines);
            if (servicePostId.isEmpty())
                servicePostId = id;
        }
        if (!run->history->complete(entry, HistoryEntry::State::done, servicePostId, outcomes))
            report(RunHistory::failureSentence(), StatusKind::error);
    }
    if (history.begun()) {
        QList<PostResult> retriedLines;
        for (const RunRecord::Request &r : std::as_const(run->requests)) {
            if (r.entry == history.entry()->id)
                retriedLines += r.results;
        }
        history.complete(retriedLines);
    }
    Q_EMIT historyChanged();
    setLastResults(merged);
    setShowResults(true);
    std::optional<QString> sentence = refusedKey;
    if (run->anyUnanswered())
        sentence = !again.isEmpty() && failure ? *failure : sending::unclearStatus();
    reportOutcome(scheduled, sentence);
    if (history.failed())
        report(m_status + u' ' + RunHistory::failureSentence(), m_statusKind);
    setBusy(false);
}

QCoro::Task<> PublishStore::resendInterrupted(QUuid entryId)
{
    HistoryStore *store = m_services.history;
    if (m_busy || !store)
        co_return;
    const std::optional<HistoryEntry> interrupted = store->entry(entryId);
    if (!interrupted)
        co_return;
    // Claimed first, in one statement: of two managers (or two programs) pressing at once, one sends.
    // The claim also decides for an entry read a moment ago, which another may have claimed since.
    const ResendClaim claim = store->claimResend(entryId);
    switch (claim.outcome) {
    case ResendClaim::Outcome::claimed:
        break;
    case ResendClaim::Outcome::takenByOther:
        report(u"Wird gerade von %1 erneut gesendet."_s.arg(claim.by), StatusKind::error);
        Q_EMIT historyChanged();
        co_return;
    case ResendClaim::Outcome::notInterrupted:
        // Sent again meanwhile, from another window or computer.
        report(u"Der Beitrag wurde inzwischen schon erneut gesendet."_s, StatusKind::info);
        Q_EMIT historyChanged();
        co_return;
    case ResendClaim::Outcome::failed:
        report(u"Der Verlauf ließ sich nicht schreiben; der Beitrag wird nicht erneut gesendet, damit er nicht "
               "doppelt ankommt."_s,
               StatusKind::error);
        co_return;
    }
    setBusy(true);
    QPointer<PublishStore> self(this);
    const QString key = Secrets::apiKey();
    const Ayrshare::XApp xApp = sending::storedXApp();

    // The requests as they were, each under its own key: not the channels refused before them, nor
    // the hand-offs. Those the service answered stand; the others are sent again.
    const Composition post = interrupted->content();
    const QList<HistoryMedium> recorded = interrupted->recordedMedia();
    auto run = std::make_shared<RunRecord>();
    run->history = store;
    run->entry = *interrupted;
    QList<int> open;
    QList<Channel> channels;
    for (const HistoryRequest &r : interrupted->recordedRequests()) {
        RunRecord::Request request;
        request.job.caption = post.textFor(r.channels.first());
        request.job.channels = r.channels;
        request.job.postType = interrupted->postType;
        request.job.ratio = interrupted->ratio;
        request.job.isVideo = recorded.size() == 1 && recorded.first().medium.kind == MediaItem::Kind::video;
        request.job.location = interrupted->location;
        request.job.youtubeTitle = interrupted->youtubeTitle;
        request.job.schedule = interrupted->schedule;
        request.job.idempotencyKey = r.idempotencyKey;
        request.job.firstComment = limits().takes(Measure::firstComment, r.channels.first(), interrupted->postType)
                                       ? post.firstComment
                                       : QString();
        for (const HistoryMedium &m : recorded)
            request.job.altTexts.append(m.medium.kind == MediaItem::Kind::image ? m.medium.altText : QString());
        request.job.options = post.options;
        request.entry = entryId;
        request.state = r.state;
        for (const HistoryOutcome &o : r.outcomes)
            request.results.append(sending::resultOf(o));
        if (r.state != HistoryRequest::State::answered) {
            open.append(int(run->requests.size()));
            channels += r.channels;
        }
        run->requests.append(request);
    }
    // The record of what is uploaded: a medium is uploaded again only when its address is gone.
    for (const HistoryMedium &m : recorded) {
        run->files.append(m.exportPath);
        run->addresses.append(m.accessUrl);
    }
    const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot,
                                          Ayrshare::Timeouts{}};

    QList<PostResult> results;
    std::optional<QString> failure;
    bool refused = false; // nothing was sent: the key, the customer's profile or the files
    try {
        const QString profileKey = sentProfileKey(*interrupted);
        for (RunRecord::Request &r : run->requests)
            r.job.profileKey = profileKey;
        Ayrshare::checkKeys(key, profileKey, xApp, channels.contains(Channel::x));
    } catch (const PublishError &e) {
        refused = true;
        failure = e.text();
    }
    if (!refused) {
        try {
            // Upload addresses expire; an expired one would fail the post on every network.
            for (qsizetype i = 0; i < run->addresses.size(); ++i) {
                if (run->addresses.at(i).isEmpty())
                    continue;
                report(u"Medium wird geprüft …"_s, StatusKind::info);
                auto asking = Ayrshare::stillServed(connection, run->addresses.at(i));
                const bool served = co_await std::move(asking);
                if (!self)
                    co_return;
                if (!served)
                    run->addresses[i].clear();
            }
            for (qsizetype i = 0; i < run->files.size(); ++i) {
                if (run->addresses.at(i).isEmpty())
                    requireExport(run->files.at(i), recorded.at(i).name());
            }
            auto uploading = uploadMissing(run, key);
            co_await std::move(uploading);
            if (!self)
                co_return;
        } catch (...) {
            const sending::Ending ending = sending::endingOf(std::current_exception(), false);
            refused = ending.before;
            failure = ending.failure;
        }
    }
    if (!failure) {
        setPublishProgress(std::nullopt);
        auto sending = sendRequests(run, open, key, xApp);
        co_await std::move(sending);
        if (!self)
            co_return;
    }
    setPublishProgress(std::nullopt);
    // Every request's lines: those answered as the service answered them; one refused before it
    // went out says why; one still without an answer stays unclear, since its first sending may
    // have arrived.
    std::optional<QString> why = failure;
    for (const RunRecord::Request &r : std::as_const(run->requests)) {
        if (r.state == HistoryRequest::State::answered) {
            results += r.results;
        } else if (refused) {
            results += sending::failedResults(r.job.channels, *failure);
        } else {
            if (!why && !r.results.isEmpty() && !r.results.first().unclear)
                why = r.results.first().detail;
            results += sending::unclearResults(r.job.channels);
        }
    }
    // Answered, taken or refused: the entry is complete, with the service's words. A request that
    // got no answer, or never went out, leaves it interrupted, to be tried once more.
    bool kept = true;
    const bool allAnswered = std::all_of(run->requests.cbegin(), run->requests.cend(), [](const RunRecord::Request &r) {
        return r.state == HistoryRequest::State::answered;
    });
    if (allAnswered) {
        QList<HistoryOutcome> outcomes = interrupted->outcomes;
        QString servicePostId;
        for (const RunRecord::Request &r : std::as_const(run->requests)) {
            const auto [lines, id] = RunHistory::outcomesOf(r.results);
            outcomes = sending::replaced(outcomes, lines);
            if (servicePostId.isEmpty())
                servicePostId = id;
        }
        kept = store->complete(entryId, HistoryEntry::State::done, servicePostId, outcomes);
    }
    // Not finished: interrupted again, for whoever tries next.
    if (!allAnswered)
        kept = store->releaseClaim(entryId);
    if (!allAnswered && !why)
        why = sending::unclearStatus();
    if (allAnswered && !why) {
        const auto notOk = std::find_if(results.cbegin(), results.cend(), [](const PostResult &r) { return !r.ok; });
        if (notOk != results.cend())
            why = notOk->detail;
    }
    m_lastRun.reset();
    Q_EMIT historyChanged();
    setLastResults(results);
    setShowResults(true);
    reportOutcome(interrupted->schedule.has_value(), why);
    if (!kept)
        report(m_status + u' ' + RunHistory::failureSentence(), m_statusKind);
    setBusy(false);
}

} // namespace lumen
