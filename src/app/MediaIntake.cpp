// The store's media intake: choosing and loading a video or image, choosing music.
#include "app/PublishStore.h"

#include "media/MediaProcessor.h"
#include "media/MediaTypes.h"
#include "platform/Desktop.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QList<QUrl> urlsOf(const QStringList &files)
{
    QList<QUrl> urls;
    for (const QString &f : files)
        urls.append(QUrl::fromLocalFile(f));
    return urls;
}

// „a.jpg“, „b.mp4“
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted.append(u"„"_s + n + u"“"_s);
    return quoted.join(u", "_s);
}

// What intake learnt of one file, or why it could not be read, handed back from the worker thread.
struct Intake
{
    std::optional<MediaItem> medium;
    QString failure;
};

Intake inspect(const QUrl &url, MediaItem::Kind kind)
{
    const QString file = url.toLocalFile();
    const QString name = QFileInfo(file).fileName();
    if (kind == MediaItem::Kind::video) {
        const MediaProcessor::VideoInfo info = MediaProcessor::inspectVideo(file);
        return {MediaItem{url, kind, info.preview, info.size, info.duration, info.frameRate}, {}};
    }
    if (const std::optional<MediaProcessor::ImageInfo> info = MediaProcessor::inspectImage(file))
        return {MediaItem{url, kind, info->preview, info->size, 0}, {}};
    return {std::nullopt, name};
}

} // namespace

void PublishStore::load(const QUrl &url)
{
    load(QList<QUrl>{url});
}

void PublishStore::load(const QList<QUrl> &urls, bool append)
{
    if (urls.isEmpty())
        return;
    if (urls.size() == 1 && !MediaTypes::kindOf(urls.first().toLocalFile())) {
        report(u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s, StatusKind::error);
        return;
    }
    if (urls.size() == 1 && *MediaTypes::kindOf(urls.first().toLocalFile()) == MediaItem::Kind::image)
        report(u"Bild wird geladen …"_s, StatusKind::info);
    else if (urls.size() > 1)
        report(u"Medien werden geladen …"_s, StatusKind::info);
    QList<MediaItem> wanted;
    for (const QUrl &url : urls) {
        MediaItem medium;
        medium.url = url;
        wanted.append(medium);
    }
    loadFiles(wanted, append);
}

// A later load that replaces the media drops the files of an earlier one of several still being read;
// loads that add keep theirs. A load of one file is never dropped: of two overlapping ones, the one
// that finishes last decides, as it always did.
QCoro::Task<> PublishStore::loadFiles(QList<MediaItem> wanted, bool append, QString note)
{
    QPointer<PublishStore> self(this);
    const int started = append ? m_loads : ++m_loads;
    const bool single = wanted.size() == 1 && !append;
    const int room = mostMedia();
    bool replaced = append;
    int loaded = 0;
    QStringList unreadable;
    QStringList unknown;
    QStringList twice;
    std::optional<MediaItem::Kind> lastKind;
    for (const MediaItem &recorded : wanted) {
        const QUrl url = recorded.url;
        const auto kind = MediaTypes::kindOf(url.toLocalFile());
        if (!kind) {
            unknown.append(QFileInfo(url.toLocalFile()).fileName());
            continue;
        }
        const int count = replaced ? int(m_mediaList.size()) : 0;
        if (count >= room)
            break;
        // A file is one medium of the post: its export, upload and address are one.
        const bool known = replaced && std::any_of(m_mediaList.cbegin(), m_mediaList.cend(),
                                                   [&url](const MediaItem &m) { return m.url == url; });
        if (known) {
            twice.append(QFileInfo(url.toLocalFile()).fileName());
            continue;
        }
        auto inspecting = QtConcurrent::run([url, kind] { return inspect(url, *kind); });
        const Intake intake = co_await inspecting;
        if (!self || (!single && started != m_loads))
            co_return;
        if (!intake.medium) {
            unreadable.append(intake.failure);
            continue;
        }
        MediaItem medium = *intake.medium;
        medium.focus = recorded.focus;
        medium.follow = recorded.follow && medium.kind == MediaItem::Kind::video;
        medium.followOffset = recorded.followOffset;
        medium.altText = recorded.altText;
        if (recorded.trim && medium.kind == MediaItem::Kind::video)
            medium.trim = TrimRange::within(recorded.trim->start, recorded.trim->end, medium.duration);
        if (!replaced) {
            replaced = true;
            replaceMediaList({medium}, 0);
        } else {
            keepSelected();
            QList<MediaItem> media = m_mediaList;
            media.append(medium);
            // The first medium of a post goes on the stage; added ones wait in the row.
            replaceMediaList(std::move(media), m_selected < 0 ? 0 : m_selected);
        }
        lastKind = medium.kind;
        ++loaded;
    }
    const qsizetype asked = wanted.size();
    const int skipped = int(asked) - loaded - int(unreadable.size()) - int(unknown.size()) - int(twice.size());
    if (!note.isEmpty()) {
        report(note, StatusKind::error);
    } else if (!unreadable.isEmpty()) {
        report(unreadable.size() == 1 && asked == 1
                   ? u"Das Bild konnte nicht gelesen werden."_s
                   : u"Nicht lesbar und nicht übernommen: %1."_s.arg(quotedList(unreadable)),
               StatusKind::error);
    } else if (!unknown.isEmpty()) {
        report(u"Dieses Format geht nicht: %1. Bitte Videos oder Bilder nehmen."_s.arg(quotedList(unknown)),
               StatusKind::error);
    } else if (!twice.isEmpty()) {
        report(u"Schon im Beitrag, nicht noch einmal übernommen: %1."_s.arg(quotedList(twice)), StatusKind::error);
    } else if (skipped > 0) {
        const QString left = skipped == 1 ? u"1 blieb draußen"_s : u"%1 blieben draußen"_s.arg(skipped);
        report(room == 1 ? u"Die gewählten Kanäle nehmen hier nur ein Medium; %1."_s.arg(left)
                         : u"Mehr als %1 Medien nimmt kein gewähltes Netzwerk; %2."_s.arg(room).arg(left),
               StatusKind::error);
    } else if (loaded == 1 && asked == 1) {
        report(lastKind == MediaItem::Kind::video ? u"Video geladen. Ausschnitt im Rahmen verschieben."_s
                                                  : u"Bild geladen. Ausschnitt im Rahmen verschieben."_s,
               StatusKind::info);
    } else if (loaded > 0) {
        report(u"%1 Medien geladen. Ausschnitt je Medium im Rahmen verschieben."_s.arg(m_mediaList.size()),
               StatusKind::info);
    }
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
    auto choosing = m_services.desktop->chooseFiles(panel);
    const QStringList files = co_await std::move(choosing);
    if (self && !files.isEmpty())
        load(urlsOf(files));
}

QCoro::Task<> PublishStore::addMedia()
{
    if (!m_services.desktop)
        co_return;
    QPointer<PublishStore> self(this);
    Desktop::OpenPanel panel;
    panel.filterName = u"Videos und Bilder"_s;
    panel.patterns = MediaTypes::patterns({MediaTypes::Family::video, MediaTypes::Family::image});
    panel.confirm = u"Hinzufügen"_s;
    auto choosing = m_services.desktop->chooseFiles(panel);
    const QStringList files = co_await std::move(choosing);
    if (self && !files.isEmpty())
        load(urlsOf(files), true);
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
    if (self && file)
        setMusicURL(QUrl::fromLocalFile(*file));
}

} // namespace lumen
