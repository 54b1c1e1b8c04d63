// The upload of a run's exports: each one once, in the post's order, recorded as it arrives.
#include "RunSupport.h"

#include "ProgressThrottle.h"
#include "history/HistoryStore.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumen {

QCoro::Task<> PublishStore::uploadMissing(std::shared_ptr<RunRecord> run, QString key)
{
    QPointer<PublishStore> self(this);
    const Ayrshare::Connection connection{m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}};
    const int count = int(run->files.size());
    while (run->addresses.size() < count)
        run->addresses.append(QString());
    for (int i = 0; i < count; ++i) {
        if (!run->addresses.at(i).isEmpty())
            continue;
        report(count == 1 ? u"Wird hochgeladen …"_s : u"Medium %1 von %2 wird hochgeladen …"_s.arg(i + 1).arg(count),
               StatusKind::info);
        setPublishProgress(double(i) / count);
        ProgressThrottle progress(this);
        const auto reporter = progress.reporter();
        // One progress over every medium: each upload is its share of the whole.
        auto uploading = Ayrshare::upload(connection, run->files.at(i), key,
                                          [reporter, i, count](double done) { reporter((i + done) / count); });
        const QString address = co_await std::move(uploading);
        progress.stop();
        if (!self)
            co_return;
        run->addresses[i] = address;
        if (run->entry && m_services.history) {
            QList<HistoryMedium> media = run->entry->recordedMedia();
            if (i < media.size()) {
                media[i].accessUrl = address;
                run->entry->setMedia(media);
                // Not being able to note it does not stop the upload; the entry's completion reports it.
                (void)m_services.history->mediaChanged(run->entry->id, media);
            }
        }
    }
}

} // namespace lumen
