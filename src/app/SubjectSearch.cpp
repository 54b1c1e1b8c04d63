// "Motiv finden" and "Motiv folgen": the subject of the loaded medium, looked for off the main thread.
#include "app/PublishStore.h"

#include "focus/CameraPath.h"
#include "focus/FocusFinder.h"
#include "focus/SubjectTrack.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// A file is the same file while its path, size and time of change are.
QString trackKey(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    return u"%1|%2|%3"_s.arg(info.absoluteFilePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

// Only looks up and never starts an analysis: null means there is no video, or no track is kept
// for the file as it is now.
std::shared_ptr<const SubjectTrack> PublishStore::knownTrack() const
{
    if (!m_media || m_media->kind != MediaItem::Kind::video)
        return nullptr;
    return m_tracks.value(trackKey(m_media->url));
}

QCoro::Task<std::shared_ptr<const SubjectTrack>> PublishStore::trackOfMedia()
{
    // One search at a time: while m_subjectSearch holds a token, a second call returns null at
    // once.
    if (!m_media || m_media->kind != MediaItem::Kind::video || m_subjectSearch)
        co_return std::shared_ptr<const SubjectTrack>();
    const QString key = trackKey(m_media->url);
    if (auto known = m_tracks.value(key))
        co_return known;
    const QUrl url = m_media->url;
    // The token is both stop flag and identity: comparing it with m_subjectSearch tells whether
    // this search is still the current one.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_subjectSearch = stop;
    QPointer<PublishStore> self(this);
    report(u"Motiv wird verfolgt …"_s, StatusKind::info);
    Q_EMIT changed();
    const QString file = url.toLocalFile();
    // Whole percents only, each once: a long video says how far it is without flooding the window.
    auto shown = std::make_shared<std::atomic_int>(0);
    const auto progress = [self, stop, shown](double done) {
        const int percent = int(std::floor(done * 100));
        // With 36 shown last, 0.374 gives 37 and is reported; 0.379 gives 37 again and is not.
        if (percent > shown->exchange(percent)) {
            // The callback runs on the worker, so the report is queued to the store's thread. By
            // the time it runs, the search may have been stopped or replaced, hence the checks
            // inside.
            QMetaObject::invokeMethod(self.data(), [self, stop, percent] {
                if (self && !stop->load() && self->m_subjectSearch == stop)
                    self->report(u"Motiv wird verfolgt … %1 %"_s.arg(percent), StatusKind::info);
            }, Qt::QueuedConnection);
        }
        return !stop->load();
    };
    QFuture<std::optional<SubjectTrack>> tracking =
        QtConcurrent::run([file, progress] { return SubjectTrack::analyse(file, 0, 0, progress); });
    const std::optional<SubjectTrack> track = co_await tracking;
    // The store may be gone after the wait, so no member may be touched before this check.
    if (!self)
        co_return std::shared_ptr<const SubjectTrack>();
    if (m_subjectSearch == stop)
        m_subjectSearch.reset();
    Q_EMIT changed();
    // Stopped, or another medium meanwhile: the analysis is for another crop.
    if (!track || stop->load() || !m_media || m_media->url != url) {
        // A stop ends without a message; an analysis that came back empty on its own is reported
        // as an error.
        if (!track && !stop->load())
            report(u"Das Video ließ sich nicht auswerten."_s, StatusKind::error);
        co_return std::shared_ptr<const SubjectTrack>();
    }
    auto kept = std::make_shared<const SubjectTrack>(*track);
    m_tracks.insert(key, kept);
    co_return kept;
}

// Every local lives in the function's outermost scope and nothing temporary is awaited: GCC 12 destroys
// an inner block's locals and an awaited expression's temporaries twice.
QCoro::Task<> PublishStore::findSubject()
{
    if (!m_media || m_subjectSearch)
        co_return;
    const MediaItem media = *m_media;
    const QString file = media.url.toLocalFile();
    const Ratio ratio = m_ratio;
    QPointer<PublishStore> self(this);
    std::optional<FocusFinder::Result> found;
    std::shared_ptr<const SubjectTrack> track;
    auto stop = std::make_shared<std::atomic_bool>(false);
    QFuture<FocusFinder::Result> searching;
    // trackOfMedia sets the search token itself; setting it here first would make that call return
    // null.
    if (media.kind == MediaItem::Kind::video) {
        track = co_await trackOfMedia();
        if (!self || !track)
            co_return;
        // The trim is applied only here, not to the kept track, so one analysis serves different
        // trims. m_ratio is read after the wait, so a format changed meanwhile is already taken
        // into account.
        found = FocusFinder::forTrack(media.trim ? track->part(media.trim->start, media.trim->end) : *track, m_ratio);
    } else {
        m_subjectSearch = stop;
        report(u"Motiv wird gesucht …"_s, StatusKind::info);
        Q_EMIT changed();
        searching = QtConcurrent::run([file, ratio] { return FocusFinder::forPicture(file, ratio); });
        found = co_await searching;
        if (!self)
            co_return;
        if (m_subjectSearch == stop)
            m_subjectSearch.reset();
        Q_EMIT changed();
        // Stopped, or the format changed meanwhile: what was found is for another crop.
        if (stop->load() || m_ratio != ratio)
            co_return;
    }
    // The medium may have been swapped during the wait, and one file's focus must not be set on
    // another.
    if (!found || !m_media || m_media->url != media.url)
        co_return;
    setFocus(found->focus);
    report(found->sentence(), found->found == FocusFinder::Result::Found::nothing ? StatusKind::info : StatusKind::ok);
}

bool PublishStore::canFollow() const
{
    return m_media && m_media->kind == MediaItem::Kind::video && CameraPath::canMove(m_media->size, m_ratio);
}

QCoro::Task<> PublishStore::setFollowing(bool on)
{
    if (!m_media || m_media->kind != MediaItem::Kind::video || m_media->follow == on)
        co_return;
    MediaItem media = *m_media;
    media.follow = on;
    setMedia(std::move(media));
    Q_EMIT followPathChanged();
    if (!on)
        co_return;
    // The switch stays on even so; followPath gives the empty path as long as the window cannot
    // move.
    if (!canFollow()) {
        report(CameraPath::nothingToFollow(), StatusKind::info);
        co_return;
    }
    QPointer<PublishStore> self(this);
    const std::shared_ptr<const SubjectTrack> track = co_await trackOfMedia();
    if (!self || !following())
        co_return;
    // Emitted a second time because the path may exist only now that the track is kept.
    Q_EMIT followPathChanged();
    Q_EMIT changed();
    if (track)
        report(u"Der Ausschnitt folgt dem Motiv."_s, StatusKind::ok);
}

// The reference points to the shared empty path or into the cache, so a later call that rebuilds
// the cache changes what it shows; copy the path to keep it.
const FocusPath &PublishStore::followPath() const
{
    static const FocusPath none;
    if (!following() || !canFollow())
        return none;
    const std::shared_ptr<const SubjectTrack> track = knownTrack();
    if (!track)
        return none;
    PathCache &cache = m_pathCache;
    // Everything the path is computed from is compared here. A new input must join both this
    // condition and the cache's fields, or a stale path would be returned.
    if (cache.track != track.get() || cache.ratio != m_ratio || cache.focus != m_focus ||
        cache.offset != m_media->followOffset) {
        cache = {track.get(), m_ratio, m_focus, m_media->followOffset,
                 CameraPath::follow(*track, m_ratio, m_focus).offsetBy(m_media->followOffset)};
    }
    return cache.path;
}

FocusPath PublishStore::followPathOf(const MediaItem &medium) const
{
    // The selected medium, if unchanged, takes the cached path built with m_focus; any other is
    // computed anew from its own focus, and only if its track is already kept.
    if (m_media && m_selected >= 0 && m_mediaList.value(m_selected).url == medium.url && medium == *m_media)
        return followPath();
    if (!medium.follow || medium.kind != MediaItem::Kind::video || !CameraPath::canMove(medium.size, m_ratio))
        return {};
    const std::shared_ptr<const SubjectTrack> track = m_tracks.value(trackKey(medium.url));
    if (!track)
        return {};
    return CameraPath::follow(*track, m_ratio, medium.focus).offsetBy(medium.followOffset);
}

QPointF PublishStore::shownFocus() const
{
    const FocusPath &path = followPath();
    return path.isEmpty() ? m_focus : path.at(m_playhead);
}

void PublishStore::moveFollowPath(QPointF focus)
{
    const FocusPath &path = followPath();
    if (path.isEmpty() || !m_media)
        return;
    MediaItem media = *m_media;
    // path.at already includes the old offset, so only the difference is added. With an x offset
    // of 0.05 and the path at 0.40, moving to 0.55 adds 0.15 and makes the offset 0.20, which
    // applies to the whole path and not just to this moment.
    media.followOffset += focus - path.at(m_playhead);
    setMedia(std::move(media));
    Q_EMIT followPathChanged();
}

} // namespace lumen
