// One publishing run: export, upload, one posting request for all service channels, hand-offs, results.
#include "model/PublishStore.h"

#include "Ayrshare.h"
#include "HandOff.h"
#include "TransportError.h"
#include "media/MediaError.h"
#include "media/MediaProcessor.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "platform/Desktop.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// What a failure says to the user: a PublishError's sentence, else the engine's own description.
QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PublishError &e) {
        return e.text();
    } catch (const MediaError &e) {
        return e.description();
    } catch (const FileError &e) {
        return e.description();
    } catch (const TransportError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unbekannter Fehler"_s;
    }
}

// The export's file, or the failure, handed back from the worker thread as a value.
struct Exported
{
    QString file;
    std::exception_ptr failure;
};

} // namespace

QCoro::Task<> PublishStore::publish()
{
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<PublishStore> self(this);

    const QString key = Secrets::apiKey();
    const QList<Channel> chosen = targets();
    QList<Channel> serviceChannels;
    for (Channel c : chosen) {
        if (apiName(c))
            serviceChannels.append(c);
    }
    QList<PostResult> results;
    std::optional<QString> file;

    // Progress arrives from worker threads and the network; it is applied on the main thread.
    const auto reportProgress = [self](double fraction) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, fraction] {
                if (self)
                    self->setPublishProgress(fraction);
            },
            Qt::QueuedConnection);
    };

    if (m_media) {
        const MediaItem media = *m_media;
        const QString source = media.url.toLocalFile();
        const Ratio ratio = m_ratio;
        const QPointF focus = m_focus;
        const bool video = media.kind == MediaItem::Kind::video;
        report(video ? u"Video wird zugeschnitten …"_s : u"Bild wird zugeschnitten …"_s, StatusKind::info);
        setPublishProgress(video ? std::optional(0.0) : std::nullopt);

        QFuture<Exported> exporting;
        if (video) {
            const MusicMode music = m_music;
            const std::optional<QString> musicFile =
                m_musicURL ? std::optional(m_musicURL->toLocalFile()) : std::nullopt;
            const double musicVolume = float(m_musicVolume / 100.0);
            const double originalVolume = float(m_originalVolume / 100.0);
            exporting = QtConcurrent::run([=] {
                try {
                    return Exported{MediaProcessor::exportVideo(source, ratio, focus, music, musicFile,
                                                                musicVolume, originalVolume, reportProgress),
                                    nullptr};
                } catch (...) {
                    return Exported{{}, std::current_exception()};
                }
            });
        } else {
            exporting = QtConcurrent::run([=] {
                try {
                    return Exported{MediaProcessor::exportImage(source, ratio, focus), nullptr};
                } catch (...) {
                    return Exported{{}, std::current_exception()};
                }
            });
        }
        const Exported exported = co_await exporting;
        if (!self)
            co_return;
        if (exported.failure) {
            setPublishProgress(std::nullopt);
            report(describe(exported.failure), StatusKind::error);
            if (m_services.desktop)
                m_services.desktop->playSound(u"Basso"_s);
            setBusy(false);
            co_return;
        }
        file = exported.file;
    }

    if (!serviceChannels.isEmpty()) {
        const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot,
                                              Ayrshare::Timeouts{}};
        std::optional<QString> failure;
        try {
            std::optional<QString> mediaAddress;
            if (file) {
                report(u"Wird hochgeladen …"_s, StatusKind::info);
                setPublishProgress(0.0);
                auto uploading = Ayrshare::upload(connection, *file, key, reportProgress);
                mediaAddress = co_await std::move(uploading);
                if (!self)
                    co_return;
            }
            setPublishProgress(std::nullopt);
            report(m_when == When::later ? u"Wird eingeplant …"_s : u"Wird gepostet …"_s, StatusKind::info);

            Ayrshare::Job job;
            job.caption = m_caption;
            job.channels = serviceChannels;
            job.postType = m_postType;
            job.ratio = m_ratio;
            job.mediaURL = mediaAddress;
            job.isVideo = m_media && m_media->kind == MediaItem::Kind::video;
            job.location = m_location;
            job.youtubeTitle = youtubeTitle();
            if (m_when == When::later)
                job.schedule = m_scheduleDate;
            const Profile *current = currentProfile();
            job.profileKey = current ? current->profileKey : QString();
            auto posting = Ayrshare::post(connection, job, key);
            const QList<PostResult> posted = co_await std::move(posting);
            if (!self)
                co_return;
            results += posted;
        } catch (const PublishError &e) {
            failure = e.text();
        } catch (...) {
            failure = u"Keine Verbindung: "_s + describe(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure) {
            for (Channel c : serviceChannels)
                results.append(PostResult{QUuid::createUuid(), displayName(c), false, *failure});
        }
    }
    setPublishProgress(std::nullopt);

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

    setLastResults(results);
    setShowResults(true);
    const bool allOk =
        std::all_of(results.cbegin(), results.cend(), [](const PostResult &r) { return r.ok; });
    if (allOk) {
        setBurst(m_burst + 1);
        if (m_services.desktop)
            m_services.desktop->playSound(u"Hero"_s);
        report(m_when == When::later ? u"Eingeplant."_s : u"Gepostet."_s, StatusKind::ok);
    } else {
        if (m_services.desktop)
            m_services.desktop->playSound(u"Basso"_s);
        report(u"Nicht alles hat geklappt – Details im Fenster."_s, StatusKind::error);
    }
    setBusy(false);
}

} // namespace lumen
