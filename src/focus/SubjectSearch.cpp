// "Motiv finden": the subject search of the loaded medium, run off the main thread.
#include "model/PublishStore.h"

#include "FocusFinder.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

QCoro::Task<> PublishStore::findSubject()
{
    if (!m_media || m_subjectSearch)
        co_return;
    const MediaItem media = *m_media;
    const Ratio ratio = m_ratio;
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_subjectSearch = stop;
    QPointer<PublishStore> self(this);
    report(u"Motiv wird gesucht …"_s, StatusKind::info);
    const QString file = media.url.toLocalFile();
    const bool video = media.kind == MediaItem::Kind::video;
    const std::optional<TrimRange> trim = media.trim;
    QFuture<std::optional<FocusFinder::Result>> searching = QtConcurrent::run([=] {
        if (!video)
            return std::optional(FocusFinder::forPicture(file, ratio));
        return FocusFinder::forVideo(file, ratio, trim, [stop](double) { return !stop->load(); });
    });
    const std::optional<FocusFinder::Result> found = co_await searching;
    if (!self)
        co_return;
    if (m_subjectSearch == stop)
        m_subjectSearch.reset();
    // Stopped, or the medium or the format changed meanwhile: what was found is for another crop.
    if (!found || stop->load() || !m_media || m_media->url != media.url || m_ratio != ratio)
        co_return;
    setFocus(found->focus);
    report(found->sentence(), found->found == FocusFinder::Result::Found::nothing ? StatusKind::info : StatusKind::ok);
}

} // namespace lumen
