// The store's media intake: choosing and loading a video or image, choosing music.
#include "model/PublishStore.h"

#include "MediaProcessor.h"
#include "MediaTypes.h"
#include "platform/Desktop.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

// Judges the file by its name alone, before anything is opened; a refused one leaves the current
// media as it was. The coroutines called here run on by themselves, so this returns while the file
// is still being read.
void PublishStore::load(const QUrl &url)
{
    const auto kind = MediaTypes::kindOf(url.toLocalFile());
    if (!kind) {
        report(u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s, StatusKind::error);
        return;
    }
    if (*kind == MediaItem::Kind::video) {
        loadVideo(url);
    } else {
        report(u"Bild wird geladen …"_s, StatusKind::info);
        loadImage(url);
    }
}

// Loads are not cancelled by later ones: each applies its result when it ends, so of two overlapping
// loads the one that finishes last decides.
QCoro::Task<> PublishStore::loadVideo(QUrl url)
{
    // The store may be destroyed while the worker reads the file. This pointer then turns null, so
    // after the co_await it has to be checked before any member is touched.
    QPointer<PublishStore> self(this);
    const QString file = url.toLocalFile();
    // The worker gets its own copy of the path and no pointer to the store, so it can outlive the
    // store.
    auto inspecting = QtConcurrent::run([file] { return MediaProcessor::inspectVideo(file); });
    const MediaProcessor::VideoInfo info = co_await inspecting;
    if (!self)
        co_return;
    // There is no failure branch as for images: a video of unknown length (0) or without a preview
    // still becomes the media.
    setMedia(MediaItem{url, MediaItem::Kind::video, info.preview, info.size, info.duration, info.frameRate});
    setFocus({0.5, 0.5});
    report(u"Video geladen. Ausschnitt im Rahmen verschieben."_s, StatusKind::info);
}

// Takes the address by value because the coroutine's frame must own it: the reference load() was
// given may be gone by the time the image is decoded.
QCoro::Task<> PublishStore::loadImage(QUrl url)
{
    QPointer<PublishStore> self(this);
    const QString file = url.toLocalFile();
    auto decoding = QtConcurrent::run([file] { return MediaProcessor::inspectImage(file); });
    const std::optional<MediaProcessor::ImageInfo> info = co_await decoding;
    if (!self)
        co_return;
    // A text file renamed to .png passes the check in load() and ends here, with the earlier media
    // and focus kept.
    if (!info) {
        report(u"Das Bild konnte nicht gelesen werden."_s, StatusKind::error);
        co_return;
    }
    setMedia(MediaItem{url, MediaItem::Kind::image, info->preview, info->size, 0});
    setFocus({0.5, 0.5});
    report(u"Bild geladen. Ausschnitt im Rahmen verschieben."_s, StatusKind::info);
}

QCoro::Task<> PublishStore::chooseMedia()
{
    if (!m_services.desktop)
        co_return;
    QPointer<PublishStore> self(this);
    const QStringList patterns = MediaTypes::patterns({MediaTypes::Family::video, MediaTypes::Family::image});
    Desktop::OpenPanel panel;
    panel.filterName = u"Videos und Bilder"_s;
    panel.patterns = patterns;
    auto choosing = m_services.desktop->chooseFile(panel);
    const std::optional<QString> file = co_await std::move(choosing);
    // Goes through load(), so a file the panel's filter let through is still checked for its kind.
    if (self && file)
        load(QUrl::fromLocalFile(*file));
}

QCoro::Task<> PublishStore::chooseMusic()
{
    if (!m_services.desktop)
        co_return;
    QPointer<PublishStore> self(this);
    const QStringList patterns = MediaTypes::patterns({MediaTypes::Family::audio});
    Desktop::OpenPanel panel;
    panel.filterName = u"Musik"_s;
    panel.patterns = patterns;
    auto choosing = m_services.desktop->chooseFile(panel);
    const std::optional<QString> file = co_await std::move(choosing);
    // No check of the kind comes before this, unlike in chooseMedia(); the patterns only steer the
    // panel.
    if (self && file)
        setMusicURL(QUrl::fromLocalFile(*file));
}

} // namespace lumen
