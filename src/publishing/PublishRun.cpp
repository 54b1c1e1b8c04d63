// One publishing run: export, upload, one posting request for all service channels, hand-offs, results.
#include "model/PublishStore.h"

#include "Ayrshare.h"
#include "HandOff.h"
#include "ProgressThrottle.h"
#include "AheadExport.h"
#include "RunHistory.h"
#include "RunSupport.h"
#include "focus/CameraPath.h"
#include "focus/SubjectTrack.h"
#include "media/ExportInputs.h"
#include "history/HistoryStore.h"
#include "TransportError.h"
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

// The export's file, or the failure, handed back from the worker thread as a value.
struct Exported
{
    QString file;
    std::exception_ptr failure;
};

// The history's entry for a post as it goes out: the job, with what only the composer knows.
HistoryEntry entryFor(const Ayrshare::Job &job, const QList<Channel> &channels, const Profile *customer,
                      const std::optional<MediaItem> &media, MusicMode music, const std::optional<QUrl> &musicURL,
                      double musicVolume, double originalVolume, const std::optional<QString> &exported,
                      const QDateTime &now)
{
    HistoryEntry entry;
    entry.created = now;
    if (customer) {
        entry.customerId = customer->id;
        entry.customerName = customer->name;
    }
    entry.caption = job.caption;
    entry.channels = channels;
    entry.postType = job.postType;
    entry.ratio = job.ratio;
    entry.location = job.location;
    entry.youtubeTitle = job.youtubeTitle;
    entry.music = music;
    entry.musicFile = musicURL ? musicURL->toLocalFile() : QString();
    entry.musicVolume = musicVolume;
    entry.originalVolume = originalVolume;
    entry.schedule = job.schedule;
    if (media) {
        entry.mediaSource = media->url.toLocalFile();
        entry.mediaSize = QFileInfo(entry.mediaSource).size();
        entry.isVideo = media->kind == MediaItem::Kind::video;
    }
    entry.exportPath = exported.value_or(QString());
    entry.accessUrl = job.mediaURL.value_or(QString());
    entry.idempotencyKey = job.idempotencyKey;
    entry.requestChannels = job.channels;
    entry.profileProof = entry.profileProofFor(job.profileKey);
    return entry;
}

} // namespace

bool PublishStore::lastRunUnclear() const
{
    return m_lastRun && m_lastRun->unanswered;
}

QList<Channel> PublishStore::failedServiceChannels() const
{
    QList<Channel> failed;
    if (!m_lastRun)
        return failed;
    if (m_lastRun->unanswered)
        return m_lastRun->job.channels;
    for (Channel c : m_lastRun->job.channels) {
        const QString name = displayName(c);
        const bool lineFailed = std::any_of(m_lastResults.cbegin(), m_lastResults.cend(),
                                            [&](const PostResult &r) { return r.channel == name && !r.ok; });
        if (lineFailed)
            failed.append(c);
    }
    return failed;
}

QCoro::Task<> PublishStore::publish()
{
    if (m_busy)
        co_return;
    // The background export of exactly this post is the run's from here on: marking the store busy
    // must not stop it.
    const std::optional<ExportInputs> aheadInputs = exportInputs();
    const QByteArray aheadDigest = aheadInputs ? aheadInputs->digest() : QByteArray();
    if (aheadInputs)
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
    std::optional<QString> file;
    const std::optional<MediaItem> runMedia = m_media;
    RunHistory history(m_services.history);
    // The entry as the post goes out, with the composer's music settings of that moment.
    const auto entry = [this, &chosen, &runMedia, &file](const Ayrshare::Job &job) {
        return entryFor(job, chosen, currentProfile(), runMedia, m_music, m_musicURL, m_musicVolume,
                        m_originalVolume, file, m_services.clock());
    };

    // The export made ahead of "Posten" for exactly these inputs serves as it is, and one still running
    // for them is waited for with the usual progress; any other is stopped and the medium exported now.
    std::optional<QString> prepared = aheadInputs ? m_ahead->take(aheadDigest) : std::nullopt;
    const bool aheadRunning = !prepared && aheadInputs && m_ahead->preparing(aheadDigest);
    if (aheadRunning) {
        report(m_media->kind == MediaItem::Kind::video ? u"Video wird zugeschnitten …"_s : u"Bild wird zugeschnitten …"_s,
               StatusKind::info);
        setPublishProgress(0.0);
    }
    // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<std::optional<QString>> aheadWait =
        m_ahead->finish(aheadRunning ? aheadDigest : QByteArray(), [this](double done) { setPublishProgress(done); });
    if (aheadRunning)
        prepared = co_await std::move(aheadWait);
    if (!self)
        co_return;
    if (prepared)
        file = prepared;
    else
        m_ahead->exportedByRun(aheadDigest);

    if (m_media && !prepared) {
        const MediaItem media = *m_media;
        const QString source = media.url.toLocalFile();
        const Ratio ratio = m_ratio;
        const QPointF focus = m_focus;
        const bool video = media.kind == MediaItem::Kind::video;
        report(video ? u"Video wird zugeschnitten …"_s : u"Bild wird zugeschnitten …"_s, StatusKind::info);
        setPublishProgress(video ? std::optional(0.0) : std::nullopt);

        ProgressThrottle exportProgress(this);
        const auto reportProgress = exportProgress.reporter();
        QFuture<Exported> exporting;
        if (video) {
            const MusicMode music = m_music;
            const std::optional<QString> musicFile =
                m_musicURL ? std::optional(m_musicURL->toLocalFile()) : std::nullopt;
            const double musicVolume = float(m_musicVolume / 100.0);
            const double originalVolume = float(m_originalVolume / 100.0);
            const std::optional<TrimRange> trim = media.trim;
            // A path not worked out yet (its subject still being tracked) is worked out with the
            // export: a followed video is never posted with a fixed window.
            const FocusPath path = followPath();
            const bool trackFirst = path.isEmpty() && following() && canFollow();
            const QPointF offset = media.followOffset;
            exporting = QtConcurrent::run([=] {
                try {
                    requireSource(source);
                    FocusPath followed = path;
                    if (trackFirst) {
                        if (const std::optional<SubjectTrack> track = SubjectTrack::analyse(source, 0, 0))
                            followed = CameraPath::follow(*track, ratio, focus).offsetBy(offset);
                    }
                    return Exported{MediaProcessor::exportVideo(source, ratio, focus, music, musicFile,
                                                                musicVolume, originalVolume, reportProgress, {},
                                                                trim, followed),
                                    nullptr};
                } catch (...) {
                    return Exported{{}, std::current_exception()};
                }
            });
        } else {
            exporting = QtConcurrent::run([=] {
                try {
                    requireSource(source);
                    return Exported{MediaProcessor::exportImage(source, ratio, focus), nullptr};
                } catch (...) {
                    return Exported{{}, std::current_exception()};
                }
            });
        }
        const Exported exported = co_await exporting;
        exportProgress.stop();
        if (!self)
            co_return;
        if (exported.failure) {
            setPublishProgress(std::nullopt);
            report(sending::describe(exported.failure), StatusKind::error);
            if (m_services.desktop)
                m_services.desktop->playSound(u"Basso"_s);
            setBusy(false);
            co_return;
        }
        file = exported.file;
    }

    // The export's real size against each network's limit: a channel it is too big for is refused
    // with its own sentence before the upload; the others go on.
    QList<PostResult> refusedBySize;
    if (file && !serviceChannels.isEmpty()) {
        PostFacts facts = postFacts();
        facts.bytes = QFileInfo(*file).size();
        for (const Finding &f : preflight(serviceChannels, facts, limits())) {
            if (f.blocks() && (f.measure == Measure::videoBytes || f.measure == Measure::imageBytes) &&
                serviceChannels.removeOne(f.channel))
                refusedBySize.append(PostResult{QUuid::createUuid(), displayName(f.channel), false, f.text});
        }
    }

    std::shared_ptr<RunRecord> run;
    std::optional<QString> refusedKey; // a key that cannot be sent: the run's status says so
    bool unanswered = false;
    if (!serviceChannels.isEmpty()) {
        const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot,
                                              Ayrshare::Timeouts{}};
        // The job from the composer as it is now; the text and options are read when posting.
        const auto currentJob = [this, &serviceChannels] {
            Ayrshare::Job job;
            job.caption = m_caption;
            job.channels = serviceChannels;
            job.postType = m_postType;
            job.ratio = m_ratio;
            job.isVideo = m_media && m_media->kind == MediaItem::Kind::video;
            job.location = m_location;
            job.youtubeTitle = youtubeTitle();
            if (m_when == When::later)
                job.schedule = m_scheduleDate;
            const Profile *current = currentProfile();
            job.profileKey = current ? current->profileKey : QString();
            return job;
        };
        run = std::make_shared<RunRecord>();
        run->file = file;
        // A key that would break the request is refused before anything is sent, the upload too.
        try {
            const Profile *current = currentProfile();
            Ayrshare::checkKeys(key, current ? current->profileKey : QString(), xApp,
                                serviceChannels.contains(Channel::x));
        } catch (const PublishError &e) {
            refusedKey = e.text();
        }
        std::optional<QString> failure = refusedKey;
        bool jobBuilt = false;
        if (!refusedKey) {
            try {
                if (file) {
                    report(u"Wird hochgeladen …"_s, StatusKind::info);
                    setPublishProgress(0.0);
                    ProgressThrottle uploadProgress(this);
                    auto uploading = Ayrshare::upload(connection, *file, key, uploadProgress.reporter());
                    run->mediaAddress = co_await std::move(uploading);
                    uploadProgress.stop();
                    if (!self)
                        co_return;
                }
                setPublishProgress(std::nullopt);
                report(m_when == When::later ? u"Wird eingeplant …"_s : u"Wird gepostet …"_s,
                       StatusKind::info);

                run->job = currentJob();
                jobBuilt = true;
                Ayrshare::Job job = run->job;
                job.mediaURL = run->mediaAddress;
                job.idempotencyKey = sending::freshIdempotencyKey();
                // Durable before the request goes out: after a crash the entry shows that this post
                // may have arrived, and resending it under the same key cannot post it twice.
                history.begin(entry(job));
                run->entry = history.entry();
                run->sentKey = job.idempotencyKey;
                m_sentComposition = compositionFingerprint();
                auto posting = Ayrshare::post(connection, job, key, xApp);
                const QList<PostResult> answered = co_await std::move(posting);
                if (!self)
                    co_return;
                results += answered;
            } catch (...) {
                const sending::Ending ending = sending::endingOf(std::current_exception(), !run->sentKey.isEmpty());
                unanswered = ending.unanswered;
                if (!unanswered)
                    failure = ending.failure;
            }
        }
        if (!self)
            co_return;
        if (unanswered) {
            run->unanswered = true;
            results += sending::unclearResults(serviceChannels);
        } else if (failure) {
            if (!jobBuilt)
                run->job = currentJob(); // what a retry will post
            results += sending::failedResults(serviceChannels, *failure);
        }
    }
    setPublishProgress(std::nullopt);
    results += refusedBySize;

    // A run that sent nothing to the service (only hand-offs, or a refused key) is recorded here.
    if (!history.begun()) {
        Ayrshare::Job job;
        job.caption = m_caption;
        job.postType = m_postType;
        job.ratio = m_ratio;
        job.isVideo = runMedia && runMedia->kind == MediaItem::Kind::video;
        job.location = m_location;
        job.youtubeTitle = youtubeTitle();
        if (m_when == When::later)
            job.schedule = m_scheduleDate;
        history.begin(entry(job));
        m_sentComposition = compositionFingerprint();
    }

    // Hand-offs cannot be scheduled: they happen now, also when the rest is planned for later.
    if (chosen.contains(Channel::whatsapp) && m_services.desktop) {
        WhatsApp::share(*m_services.desktop, m_services.addresses.whatsAppWeb, m_caption, file);
        results.append(PostResult{QUuid::createUuid(), displayName(Channel::whatsapp), true,
                                  WhatsApp::resultDetail(file.has_value())});
    }
    if (chosen.contains(Channel::indeed) && m_services.desktop) {
        Indeed::open(*m_services.desktop, m_services.addresses.indeedEmployers, m_caption);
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
    reportOutcome(m_when == When::later, unanswered ? std::optional(sending::unclearStatus()) : refusedKey);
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
