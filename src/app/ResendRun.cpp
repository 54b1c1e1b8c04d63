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

#include <QDir>
#include <QFileInfo>
#include <QPointer>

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
    const bool scheduled = run->job.schedule.has_value();
    const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot,
                                          Ayrshare::Timeouts{}};
    // An unanswered request is sent again as it was: under its key the service posts it once at most.
    const bool again = run->unanswered;

    QList<PostResult> fresh;
    RunHistory history(m_services.history);
    std::optional<QString> refusedKey;
    try {
        Ayrshare::checkKeys(key, run->job.profileKey, xApp, channels.contains(Channel::x));
    } catch (const PublishError &e) {
        refusedKey = e.text();
    }
    std::optional<QString> failure = refusedKey;
    bool unanswered = false;
    bool posting = false;
    bool answered = false; // the service answered the post, taking it or refusing it
    if (!refusedKey) {
        try {
            // Exports whose upload failed are uploaded now, once; uploaded ones are reused by their address.
            if (!run->allUploaded()) {
                auto uploading = uploadMissing(run, key);
                co_await std::move(uploading);
                if (!self)
                    co_return;
            }
            setPublishProgress(std::nullopt);
            report(scheduled ? u"Wird eingeplant …"_s : u"Wird gepostet …"_s, StatusKind::info);
            Ayrshare::Job job = run->job;
            job.channels = channels;
            job.mediaURLs = run->addresses;
            if (again) {
                job.idempotencyKey = run->sentKey;
            } else {
                // A new attempt: under the failed run's key the service would answer with that run's outcome.
                job.idempotencyKey = sending::freshIdempotencyKey();
                // The retry's entry is the run's post, whatever the composer shows by now.
                HistoryEntry retried = run->entry.value_or(HistoryEntry{});
                retried.id = QUuid::createUuid();
                retried.created = m_services.clock();
                retried.kind = HistoryEntry::Kind::retry;
                retried.channels = channels;
                retried.requestChannels = channels;
                QList<HistoryMedium> media = retried.recordedMedia();
                for (qsizetype i = 0; i < media.size() && i < run->addresses.size(); ++i)
                    media[i].accessUrl = run->addresses.at(i);
                retried.setMedia(media);
                retried.idempotencyKey = job.idempotencyKey;
                retried.profileProof = retried.profileProofFor(job.profileKey);
                retried.servicePostId.clear();
                retried.serviceAnswer.clear();
                retried.serviceAnswered.reset();
                retried.outcomes.clear();
                history.begin(std::move(retried));
                if (history.entry())
                    run->entry = history.entry();
                run->sentKey = job.idempotencyKey;
            }
            posting = true;
            auto sent = Ayrshare::post(connection, job, key, xApp);
            fresh = co_await std::move(sent);
            if (!self)
                co_return;
            answered = true;
        } catch (...) {
            const sending::Ending ending = sending::endingOf(std::current_exception(), posting);
            unanswered = ending.unanswered;
            answered = ending.answered;
            failure = ending.failure;
        }
    }
    if (!self)
        co_return;
    setPublishProgress(std::nullopt);
    if (unanswered)
        fresh = sending::unclearResults(channels);
    else if (failure)
        fresh = sending::failedResults(channels, *failure);
    // Only an answer settles an unanswered request; one that did not go out this time leaves it unclear,
    // and its lines say so still.
    const bool stillUnclear = again ? !answered : unanswered;
    run->unanswered = stillUnclear;
    if (again && !answered)
        fresh = sending::unclearResults(channels);

    // Each retried channel's line is replaced where it stood; every other line stays as it was.
    QList<PostResult> merged = m_lastResults;
    for (const PostResult &r : fresh) {
        const auto line = std::find_if(merged.begin(), merged.end(),
                                       [&](const PostResult &old) { return old.channel == r.channel; });
        if (line != merged.end())
            *line = r;
    }
    if (again && !stillUnclear && run->entry && m_services.history) {
        // The answer to the same request completes the entry that was left unclear: a run's with all
        // its lines, a retry's with the retried ones.
        const bool retryEntry = run->entry->kind == HistoryEntry::Kind::retry;
        const auto [outcomes, servicePostId] = RunHistory::outcomesOf(retryEntry ? fresh : merged);
        if (!m_services.history->complete(run->entry->id, HistoryEntry::State::done, servicePostId, outcomes))
            report(RunHistory::failureSentence(), StatusKind::error);
    } else if (!again) {
        history.complete(fresh);
    }
    Q_EMIT historyChanged();
    setLastResults(merged);
    setShowResults(true);
    std::optional<QString> sentence = refusedKey;
    if (stillUnclear)
        sentence = again && failure ? *failure : sending::unclearStatus();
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
    if (!interrupted || interrupted->state != HistoryEntry::State::interrupted)
        co_return;
    setBusy(true);
    QPointer<PublishStore> self(this);
    const QString key = Secrets::apiKey();
    const Ayrshare::XApp xApp = sending::storedXApp();

    Ayrshare::Job job;
    job.caption = interrupted->caption;
    // The request as it was: not the channels refused before it, nor the hand-offs.
    job.channels = interrupted->sentChannels();
    job.postType = interrupted->postType;
    job.ratio = interrupted->ratio;
    const QList<HistoryMedium> recorded = interrupted->recordedMedia();
    job.isVideo = recorded.size() == 1 && recorded.first().medium.kind == MediaItem::Kind::video;
    job.location = interrupted->location;
    job.youtubeTitle = interrupted->youtubeTitle;
    job.schedule = interrupted->schedule;
    job.idempotencyKey = interrupted->idempotencyKey;
    // The record of what is uploaded: a medium is uploaded again only when its address is gone.
    auto run = std::make_shared<RunRecord>();
    run->entry = *interrupted;
    for (const HistoryMedium &m : recorded) {
        run->files.append(m.exportPath);
        run->addresses.append(m.accessUrl);
    }
    const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot,
                                          Ayrshare::Timeouts{}};

    QList<PostResult> results;
    std::optional<QString> failure;
    std::optional<QString> refused; // nothing was sent: the key or the customer's profile
    try {
        job.profileKey = sentProfileKey(*interrupted);
        Ayrshare::checkKeys(key, job.profileKey, xApp, job.channels.contains(Channel::x));
    } catch (const PublishError &e) {
        refused = e.text();
        failure = refused;
    }
    bool posting = false;
    bool answered = false;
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
            job.mediaURLs = run->addresses;
            setPublishProgress(std::nullopt);
            report(job.schedule ? u"Wird eingeplant …"_s : u"Wird gepostet …"_s, StatusKind::info);
            posting = true;
            auto sent = Ayrshare::post(connection, job, key, xApp);
            results = co_await std::move(sent);
            if (!self)
                co_return;
            answered = true;
        } catch (...) {
            const sending::Ending ending = sending::endingOf(std::current_exception(), posting);
            answered = ending.answered;
            if (ending.before)
                refused = ending.failure;
            failure = ending.failure;
        }
    }
    if (!self)
        co_return;
    setPublishProgress(std::nullopt);
    if (failure) {
        results = answered || refused ? sending::failedResults(job.channels, *failure)
                                      : sending::unclearResults(job.channels);
    }
    // Answered, taken or refused: the entry is complete, with the service's words. A re-send that got
    // no answer, or never went out, leaves it interrupted, to be tried once more.
    bool kept = true;
    if (answered) {
        const auto [outcomes, servicePostId] = RunHistory::outcomesOf(results);
        kept = store->complete(entryId, HistoryEntry::State::done, servicePostId, outcomes);
    }
    m_lastRun.reset();
    Q_EMIT historyChanged();
    setLastResults(results);
    setShowResults(true);
    reportOutcome(job.schedule.has_value(), failure);
    if (!kept)
        report(m_status + u' ' + RunHistory::failureSentence(), m_statusKind);
    setBusy(false);
}

} // namespace lumen
