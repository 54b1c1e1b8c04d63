// One publishing run: export, upload, one posting request for all service channels, hand-offs, results.
#include "app/PublishStore.h"

#include "publishing/Ayrshare.h"
#include "publishing/HandOff.h"
#include "ProgressThrottle.h"
#include "AheadExport.h"
#include "publishing/RunHistory.h"
#include "RunSupport.h"
#include "focus/CameraPath.h"
#include "focus/SubjectTrack.h"
#include "media/ExportInputs.h"
#include "media/MediaBatch.h"
#include "history/HistoryStore.h"
#include "publishing/TransportError.h"
#include "media/MediaError.h"
#include "media/MediaProcessor.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "platform/Desktop.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// A medium deleted or moved since it was loaded is named as such, not in the media engine's words.
void requireSource(const QString &file)
{
    if (!QFileInfo::exists(file))
        throw PublishError(u"Die Datei „%1“ fehlt."_s.arg(QFileInfo(file).fileName()));
}

// The exports' files, or the failure, handed back from the worker thread as a value.
struct Exported
{
    QStringList files;
    std::exception_ptr failure;
};

// One medium of the run: what its export depends on, a file made for exactly that ahead of time, and
// whether its path is still to be worked out (a followed video whose subject was not tracked yet: it
// is tracked with the export, never posted with a fixed window).
struct RunMedium
{
    MediaItem medium;
    ExportInputs inputs;
    std::optional<QString> ready;
    bool trackFirst = false;
};

// The history's entry for a post as it goes out: the post, its requests and what went along with it.
HistoryEntry entryFor(const QList<Ayrshare::Job> &jobs, const QList<Channel> &chosen, const Profile *customer,
                      const Composition &post, const QStringList &exports, const QDateTime &now)
{
    HistoryEntry entry;
    entry.created = now;
    if (customer) {
        entry.customerId = customer->id;
        entry.customerName = customer->name;
    }
    entry.setContent(post);
    entry.channels = chosen;
    entry.schedule = post.schedule;
    QList<HistoryMedium> media = entry.media;
    for (qsizetype i = 0; i < media.size() && i < exports.size(); ++i)
        media[i].exportPath = exports.at(i);
    entry.setMedia(media);
    // The first request's key and every request's channels also where an older version looks.
    for (const Ayrshare::Job &job : jobs) {
        entry.requestChannels += job.channels;
        entry.requests.append(HistoryRequest{job.channels, job.idempotencyKey, HistoryRequest::State::waiting, {}, {}});
    }
    if (!jobs.isEmpty()) {
        entry.idempotencyKey = jobs.first().idempotencyKey;
        entry.profileProof = entry.profileProofFor(jobs.first().profileKey);
    }
    return entry;
}

// What an export failure says: with several media, which one failed.
QString exportFailure(const std::exception_ptr &failure, const QList<RunMedium> &media)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MediaBatchError &e) {
        const QString why = sending::describe(e.cause());
        if (media.size() < 2 || e.index() < 0 || e.index() >= media.size() || why.contains(u"„"_s))
            return why;
        return u"„%1“: %2"_s.arg(QFileInfo(media.at(e.index()).medium.url.toLocalFile()).fileName(), why);
    } catch (...) {
        return sending::describe(failure);
    }
}

} // namespace

bool PublishStore::lastRunUnclear() const
{
    return m_lastRun && m_lastRun->anyUnanswered();
}

QList<Channel> PublishStore::failedServiceChannels() const
{
    QList<Channel> failed;
    if (!m_lastRun)
        return failed;
    for (Channel c : m_lastRun->channels()) {
        const int last = m_lastRun->lastRequestOf(c);
        const QString name = displayName(c);
        const bool lineFailed = std::any_of(m_lastResults.cbegin(), m_lastResults.cend(),
                                            [&](const PostResult &r) { return r.channel == name && !r.ok; });
        if (lineFailed || m_lastRun->requests.at(last).unanswered)
            failed.append(c);
    }
    return failed;
}

Ayrshare::Job PublishStore::jobFor(const Composition &post, const QList<Channel> &serviceChannels) const
{
    Ayrshare::Job job;
    job.caption = serviceChannels.isEmpty() ? post.caption : post.textFor(serviceChannels.first());
    job.channels = serviceChannels;
    job.postType = post.postType;
    job.ratio = post.ratio;
    job.isVideo = post.media.size() == 1 && post.hasVideo();
    job.location = post.location;
    job.youtubeTitle = post.youtubeTitle;
    job.schedule = post.schedule;
    for (const MediaItem &m : post.media)
        job.altTexts.append(m.kind == MediaItem::Kind::image ? m.altText : QString());
    job.options = post.options;
    const Profile *current = currentProfile();
    job.profileKey = current ? current->profileKey : QString();
    return job;
}

QCoro::Task<> PublishStore::publish()
{
    if (m_busy)
        co_return;
    keepSelected();
    // The background export of exactly one of this post's media is the run's from here on: marking
    // the store busy must not stop it.
    const QList<std::optional<ExportInputs>> settled = allExportInputs();
    QList<QByteArray> digests;
    for (const std::optional<ExportInputs> &in : settled)
        digests.append(in ? in->digest() : QByteArray());
    QByteArray aheadDigest;
    for (const QByteArray &d : std::as_const(digests)) {
        if (!d.isEmpty() && (m_ahead->preparing(d) || m_ahead->readyFor(d))) {
            aheadDigest = d;
            break;
        }
    }
    if (!aheadDigest.isEmpty())
        m_ahead->claim(aheadDigest);
    setBusy(true);
    QPointer<PublishStore> self(this);

    const QString key = Secrets::apiKey();
    const Ayrshare::XApp xApp = sending::storedXApp();
    const QList<Channel> chosen = targets();
    QList<Channel> serviceChannels;
    for (Channel c : chosen) {
        if (apiName(c))
            serviceChannels.append(c);
    }
    QList<PostResult> results;
    RunHistory history(m_services.history);

    // Every medium's part of the export: a file prepared ahead of time for exactly its inputs serves
    // as it is, one still being prepared is waited for with the usual progress, the rest is exported now.
    QList<RunMedium> media;
    for (int i = 0; i < m_mediaList.size(); ++i) {
        RunMedium m;
        m.medium = m_mediaList.at(i);
        if (settled.at(i)) {
            m.inputs = *settled.at(i);
        } else {
            m.inputs = *exportInputsOf(m.medium, {}, true);
            m.trackFirst = true;
        }
        if (!digests.at(i).isEmpty())
            m.ready = m_ahead->take(digests.at(i), m_mediaList.size() > 1 ? std::optional(i + 1) : std::nullopt);
        media.append(m);
    }
    const bool aheadRunning = !aheadDigest.isEmpty() && m_ahead->preparing(aheadDigest);
    const int aheadIndex = int(digests.indexOf(aheadDigest));
    const bool several = media.size() > 1;
    const std::optional<int> aheadPosition = several && aheadIndex >= 0 ? std::optional(aheadIndex + 1) : std::nullopt;
    const auto exportStatus = [&media, several] {
        if (several)
            return u"Medien werden zugeschnitten …"_s;
        return media.first().medium.kind == MediaItem::Kind::video ? u"Video wird zugeschnitten …"_s
                                                                    : u"Bild wird zugeschnitten …"_s;
    };
    if (aheadRunning) {
        report(exportStatus(), StatusKind::info);
        setPublishProgress(0.0);
    }
    // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QString>> aheadWait =
        m_ahead->finish(aheadRunning ? aheadDigest : QByteArray(), [this](double done) { setPublishProgress(done); },
                        aheadPosition);
    if (aheadRunning) {
        const std::optional<QString> waited = co_await std::move(aheadWait);
        if (!self)
            co_return;
        if (aheadIndex >= 0)
            media[aheadIndex].ready = waited;
    }
    const bool exportNeeded = std::any_of(media.cbegin(), media.cend(), [](const RunMedium &m) { return !m.ready; });
    if (exportNeeded)
        m_ahead->exportedByRun(aheadDigest);

    QStringList files;
    if (exportNeeded) {
        const bool video = std::any_of(media.cbegin(), media.cend(), [](const RunMedium &m) {
            return !m.ready && m.medium.kind == MediaItem::Kind::video;
        });
        report(exportStatus(), StatusKind::info);
        setPublishProgress(video || several ? std::optional(0.0) : std::nullopt);
        ProgressThrottle exportProgress(this);
        const auto reportProgress = exportProgress.reporter();
        const Ratio ratio = m_ratio;
        QFuture<Exported> exporting = QtConcurrent::run([media, ratio, reportProgress] {
            try {
                QList<MediaBatchItem> items;
                for (int i = 0; i < media.size(); ++i) {
                    const RunMedium &m = media.at(i);
                    MediaBatchItem item{m.inputs, m.ready};
                    if (!m.ready) {
                        try {
                            requireSource(m.inputs.source.path);
                            if (m.trackFirst) {
                                if (const std::optional<SubjectTrack> track =
                                        SubjectTrack::analyse(m.inputs.source.path, 0, 0))
                                    item.inputs.path = CameraPath::follow(*track, ratio, m.medium.focus)
                                                           .offsetBy(m.medium.followOffset);
                            }
                        } catch (...) {
                            throw MediaBatchError(i, std::current_exception());
                        }
                    }
                    items.append(item);
                }
                return Exported{exportMediaBatch(items, [reportProgress](int, double, double overall) {
                                    reportProgress(overall);
                                }),
                                nullptr};
            } catch (...) {
                return Exported{{}, std::current_exception()};
            }
        });
        const Exported exported = co_await exporting;
        exportProgress.stop();
        if (!self)
            co_return;
        if (exported.failure) {
            setPublishProgress(std::nullopt);
            report(exportFailure(exported.failure, media), StatusKind::error);
            if (m_services.desktop)
                m_services.desktop->playSound(u"Basso"_s);
            setBusy(false);
            co_return;
        }
        files = exported.files;
    } else {
        for (const RunMedium &m : std::as_const(media))
            files.append(*m.ready);
    }

    // Each export's real size against each network's limit: a channel one is too big for is refused
    // with its own sentence before the upload; the others go on.
    QList<PostResult> refusedBySize;
    for (int i = 0; i < files.size() && !serviceChannels.isEmpty(); ++i) {
        PostFacts facts = postFactsOf(&media.at(i).medium);
        facts.bytes = QFileInfo(files.at(i)).size();
        for (const Finding &f : preflight(serviceChannels, facts, limits())) {
            if (f.blocks() && (f.measure == Measure::videoBytes || f.measure == Measure::imageBytes) &&
                serviceChannels.removeOne(f.channel))
                refusedBySize.append(PostResult{QUuid::createUuid(), displayName(f.channel), false, f.text});
        }
    }

    // The post as it goes out: the composer as it is once the media are ready.
    Composition post = composition();
    std::shared_ptr<RunRecord> run;
    std::optional<QString> refusedKey; // a key that cannot be sent: the run's status says so
    bool unanswered = false;
    if (!serviceChannels.isEmpty()) {
        run = std::make_shared<RunRecord>();
        run->history = m_services.history;
        run->files = files;
        const QList<Ayrshare::Job> jobs = jobsFor(post, serviceChannels);
        // A key that would break the request is refused before anything is sent, the upload too.
        try {
            Ayrshare::checkKeys(key, jobs.first().profileKey, xApp, serviceChannels.contains(Channel::x));
        } catch (const PublishError &e) {
            refusedKey = e.text();
        }
        std::optional<QString> failure = refusedKey;
        if (!refusedKey) {
            // Durable before anything goes out: after a crash the entry shows what was uploaded and
            // which requests may have arrived, and resending each under its own key cannot post it twice.
            history.begin(entryFor(jobs, chosen, currentProfile(), post, files, m_services.clock()));
            run->entry = history.entry();
            for (const Ayrshare::Job &job : jobs)
                run->requests.append(RunRecord::Request{job, run->entry ? run->entry->id : QUuid(), HistoryRequest::State::waiting, false, {}});
            m_sentComposition = compositionFingerprint();
            try {
                auto uploading = uploadMissing(run, key);
                co_await std::move(uploading);
                if (!self)
                    co_return;
            } catch (...) {
                failure = sending::endingOf(std::current_exception(), false).failure;
            }
            if (!failure) {
                setPublishProgress(std::nullopt);
                QList<int> all;
                for (int i = 0; i < run->requests.size(); ++i)
                    all.append(i);
                auto sending = sendRequests(run, all, key, xApp);
                results += co_await std::move(sending);
                if (!self)
                    co_return;
                unanswered = run->anyUnanswered();
                // One line per channel in the channels' order, however the requests grouped them.
                std::stable_sort(results.begin(), results.end(), [&](const PostResult &a, const PostResult &b) {
                    const auto at = [&](const PostResult &r) {
                        return std::find_if(serviceChannels.cbegin(), serviceChannels.cend(),
                                            [&](Channel c) { return displayName(c) == r.channel; }) -
                               serviceChannels.cbegin();
                    };
                    return at(a) < at(b);
                });
            }
        } else {
            for (const Ayrshare::Job &job : jobs)
                run->requests.append(RunRecord::Request{job, QUuid(), HistoryRequest::State::waiting, false, {}});
        }
        if (failure)
            results += sending::failedResults(serviceChannels, *failure);
    }
    setPublishProgress(std::nullopt);
    results += refusedBySize;

    // A run that sent nothing to the service (only hand-offs, or a refused key) is recorded here.
    if (!history.begun()) {
        history.begin(entryFor({}, chosen, currentProfile(), post, files, m_services.clock()));
        m_sentComposition = compositionFingerprint();
    }

    // Hand-offs cannot be scheduled: they happen now, also when the rest is planned for later.
    if (chosen.contains(Channel::whatsapp) && m_services.desktop) {
        WhatsApp::share(*m_services.desktop, m_services.addresses.whatsAppWeb, post.caption, files);
        results.append(PostResult{QUuid::createUuid(), displayName(Channel::whatsapp), true,
                                  WhatsApp::resultDetail(files.size())});
    }
    if (chosen.contains(Channel::indeed) && m_services.desktop) {
        Indeed::open(*m_services.desktop, m_services.addresses.indeedEmployers, post.caption);
        results.append(
            PostResult{QUuid::createUuid(), displayName(Channel::indeed), true, Indeed::resultDetail()});
    }

    if (run && !run->entry)
        run->entry = history.entry();
    m_lastRun = std::move(run);
    history.complete(results);
    Q_EMIT historyChanged();
    setLastResults(results);
    setShowResults(true);
    reportOutcome(post.schedule.has_value(), unanswered ? std::optional(sending::unclearStatus()) : refusedKey);
    if (history.failed())
        report(m_status + u' ' + RunHistory::failureSentence(), m_statusKind);
    setBusy(false);
}

void PublishStore::reportOutcome(bool scheduled, const std::optional<QString> &refusedKey)
{
    const bool allOk =
        std::all_of(m_lastResults.cbegin(), m_lastResults.cend(), [](const PostResult &r) { return r.ok; });
    if (allOk) {
        setBurst(m_burst + 1);
        if (m_services.desktop)
            m_services.desktop->playSound(u"Hero"_s);
        report(scheduled ? u"Eingeplant."_s : u"Gepostet."_s, StatusKind::ok);
    } else {
        if (m_services.desktop)
            m_services.desktop->playSound(u"Basso"_s);
        // A refused key is the one thing to fix; the general sentence would send the user searching.
        report(refusedKey.value_or(u"Nicht alles hat geklappt – Details im Fenster."_s), StatusKind::error);
    }
}

} // namespace lumen
