#include "PublishStore.h"

#include "media/ExportInputs.h"
#include "app/AheadExport.h"

#include "model/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace lumen {

PublishStore::PublishStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_channels = ChannelSet(EnumCases<Channel>::values.begin(), EnumCases<Channel>::values.end());
    m_scheduleDate = m_services.clock().addSecs(3600);
    m_status = u"Einmal einfügen, überall posten."_s;

    // Everything the exported file depends on, and only that: the caption does not start an export.
    // Nothing is prepared while a run exports and uploads by itself.
    m_ahead = new AheadExport(
        [this]() -> std::optional<QList<ExportInputs>> {
            if (m_busy)
                return std::nullopt;
            QList<ExportInputs> settled;
            for (const std::optional<ExportInputs> &in : allExportInputs()) {
                if (in)
                    settled.append(*in);
            }
            return settled;
        },
        this);
    m_ahead->setEnabled(UserDefaults::value(u"prepareAhead"_s, true).toBool());
    for (auto signal : {&PublishStore::mediaChanged, &PublishStore::ratioChanged, &PublishStore::focusChanged,
                        &PublishStore::followPathChanged, &PublishStore::musicChanged, &PublishStore::musicURLChanged,
                        &PublishStore::musicVolumeChanged, &PublishStore::originalVolumeChanged,
                        &PublishStore::busyChanged})
        connect(this, signal, m_ahead, &AheadExport::inputsChanged);

    loadCustomers();

    const auto remembered = identifierFromText(UserDefaults::value(u"currentProfile"_s).toString());
    const Profile *chosen = &m_profiles.first();
    if (remembered) {
        const auto it = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                     [&](const Profile &p) { return p.id == *remembered; });
        if (it != m_profiles.cend())
            chosen = &*it;
    }
    apply(Profile(*chosen));
}

void PublishStore::loadCustomers()
{
    m_sharesCustomers = false;
    m_customersWaiting = false;
    m_sharedBaseline.clear();
    m_profiles.clear();
    // A team's customers come from its shared history; the customer file stays as it was.
    if (m_services.history && m_services.history->engine() == HistoryStore::Engine::postgres &&
        m_services.history->isOpen())
        startSharedCustomers();
    if (!m_sharesCustomers) {
        if (auto stored = m_profileFile.read())
            m_profiles = std::move(*stored);
    }
    if (m_profiles.isEmpty())
        m_profiles = Profile::starter();
}

PublishStore::~PublishStore()
{
    // The background export stops before the fields it reads go.
    delete m_ahead;
    m_ahead = nullptr;
    // A subject search still running would hold the application's end until it finished.
    if (m_subjectSearch)
        m_subjectSearch->store(true);
}

template<typename T> void PublishStore::assign(T &field, T value, void (PublishStore::*signal)())
{
    field = std::move(value);
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

void PublishStore::setProfiles(QList<Profile> v)
{
    assign(m_profiles, std::move(v), &PublishStore::profilesChanged);
}
void PublishStore::setCurrentID(std::optional<QUuid> v)
{
    assign(m_currentID, v, &PublishStore::currentIDChanged);
}
void PublishStore::setChannels(ChannelSet v)
{
    assign(m_channels, std::move(v), &PublishStore::channelsChanged);
}
void PublishStore::setRatio(Ratio v)
{
    assign(m_ratio, v, &PublishStore::ratioChanged);
}
void PublishStore::setCaption(QString v)
{
    m_captionCounts.reset();
    assign(m_caption, std::move(v), &PublishStore::captionChanged);
}
void PublishStore::setLocation(QString v)
{
    assign(m_location, std::move(v), &PublishStore::locationChanged);
}
void PublishStore::setOwnTexts(bool v)
{
    assign(m_ownTexts, v, &PublishStore::ownTextsChanged);
}
const QString &PublishStore::textFor(Channel channel) const
{
    if (m_ownTexts) {
        if (const auto it = m_networkTexts.constFind(channel); it != m_networkTexts.cend())
            return *it;
    }
    return m_caption;
}
void PublishStore::setNetworkText(Channel channel, QString text)
{
    if (const auto it = m_networkTexts.constFind(channel); it != m_networkTexts.cend() && *it == text)
        return;
    m_networkCounts.remove(channel);
    m_networkTexts.insert(channel, std::move(text));
    Q_EMIT networkTextsChanged();
    Q_EMIT changed();
}
void PublishStore::linkNetworkText(Channel channel)
{
    m_networkCounts.remove(channel);
    if (m_networkTexts.remove(channel) == 0)
        return;
    Q_EMIT networkTextsChanged();
    Q_EMIT changed();
}
void PublishStore::clearNetworkTexts()
{
    m_networkCounts.clear();
    if (m_networkTexts.isEmpty())
        return;
    m_networkTexts.clear();
    Q_EMIT networkTextsChanged();
    Q_EMIT changed();
}
void PublishStore::setFirstComment(QString v)
{
    m_firstCommentCounts.reset();
    assign(m_firstComment, std::move(v), &PublishStore::firstCommentChanged);
}
void PublishStore::setPostOptions(PostOptions v)
{
    assign(m_postOptions, v, &PublishStore::postOptionsChanged);
}
void PublishStore::setAltText(int index, QString text)
{
    if (index < 0 || index >= m_mediaList.size())
        return;
    if (index == m_selected && m_media) {
        MediaItem medium = *m_media;
        medium.altText = std::move(text);
        setMedia(medium);
        return;
    }
    if (m_mediaList.at(index).altText == text)
        return;
    m_mediaList[index].altText = std::move(text);
    Q_EMIT mediaChanged();
    Q_EMIT changed();
}
void PublishStore::setMusic(MusicMode v)
{
    assign(m_music, v, &PublishStore::musicChanged);
}
void PublishStore::setMusicVolume(double v)
{
    assign(m_musicVolume, v, &PublishStore::musicVolumeChanged);
}
void PublishStore::setOriginalVolume(double v)
{
    assign(m_originalVolume, v, &PublishStore::originalVolumeChanged);
}
void PublishStore::setMusicURL(std::optional<QUrl> v)
{
    assign(m_musicURL, std::move(v), &PublishStore::musicURLChanged);
}
void PublishStore::setWhen(When v)
{
    assign(m_when, v, &PublishStore::whenChanged);
}
void PublishStore::setScheduleDate(QDateTime v)
{
    assign(m_scheduleDate, std::move(v), &PublishStore::scheduleDateChanged);
}
void PublishStore::setMedia(std::optional<MediaItem> v)
{
    if (!v && m_selected >= 0) {
        removeMedium(m_selected);
        return;
    }
    // A subject search belongs to the medium it started on.
    const bool another = !v || !m_media || v->url != m_media->url;
    if (m_subjectSearch && another)
        m_subjectSearch->store(true);
    if (v) {
        if (m_selected < 0) {
            m_mediaList.append(*v);
            m_selected = int(m_mediaList.size()) - 1;
        } else {
            m_mediaList[m_selected] = *v;
        }
    }
    const bool focusMoved = v && v->focus != m_focus;
    if (v)
        m_focus = v->focus;
    assign(m_media, std::move(v), &PublishStore::mediaChanged);
    if (focusMoved)
        Q_EMIT focusChanged();
    if (another)
        setPlayhead(m_media && m_media->trim ? m_media->trim->start : 0);
}

void PublishStore::keepSelected()
{
    if (m_media && m_selected >= 0 && m_selected < m_mediaList.size())
        m_mediaList[m_selected] = *m_media;
}

void PublishStore::replaceMediaList(QList<MediaItem> media, int selected)
{
    const std::optional<QUrl> before = m_media ? std::optional(m_media->url) : std::nullopt;
    m_mediaList = std::move(media);
    m_selected = m_mediaList.isEmpty() ? -1 : std::clamp(selected, 0, int(m_mediaList.size()) - 1);
    std::optional<MediaItem> shown = m_selected >= 0 ? std::optional(m_mediaList[m_selected]) : std::nullopt;
    const bool another = !shown || !before || shown->url != *before;
    if (m_subjectSearch && another)
        m_subjectSearch->store(true);
    if (shown)
        m_focus = shown->focus;
    assign(m_media, std::move(shown), &PublishStore::mediaChanged);
    Q_EMIT focusChanged();
    Q_EMIT followPathChanged();
    setPlayhead(m_media && m_media->trim ? m_media->trim->start : 0);
}

void PublishStore::selectMedium(int index)
{
    if (index < 0 || index >= m_mediaList.size() || index == m_selected)
        return;
    keepSelected();
    replaceMediaList(m_mediaList, index);
}

void PublishStore::moveMedium(int from, int to)
{
    const int count = int(m_mediaList.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    keepSelected();
    QList<MediaItem> media = m_mediaList;
    media.move(from, to);
    int selected = m_selected;
    if (selected == from)
        selected = to;
    else if (from < selected && selected <= to)
        --selected;
    else if (to <= selected && selected < from)
        ++selected;
    m_mediaList = std::move(media);
    m_selected = selected;
    Q_EMIT mediaChanged();
    Q_EMIT changed();
}

void PublishStore::removeMedium(int index)
{
    if (index < 0 || index >= m_mediaList.size())
        return;
    keepSelected();
    QList<MediaItem> media = m_mediaList;
    media.removeAt(index);
    // The medium after the removed one takes its place on the stage, the one before it at the end.
    int selected = m_selected;
    if (index < selected)
        --selected;
    selected = std::min(selected, int(media.size()) - 1);
    replaceMediaList(std::move(media), selected);
}

Composition PublishStore::composition() const
{
    Composition post;
    post.caption = m_caption;
    post.channels = ordered(m_channels);
    post.postType = m_postType;
    post.ratio = m_ratio;
    post.location = m_location;
    post.youtubeTitle = youtubeTitle();
    post.music = m_music;
    post.musicFile = m_musicURL ? m_musicURL->toLocalFile() : QString();
    post.musicVolume = m_musicVolume;
    post.originalVolume = m_originalVolume;
    if (m_when == When::later)
        post.schedule = m_scheduleDate.toUTC();
    post.media = m_mediaList;
    post.ownTexts = m_ownTexts;
    post.texts = m_networkTexts;
    post.firstComment = m_firstComment;
    post.options = m_postOptions;
    return post;
}

void PublishStore::setTrim(double start, double end)
{
    if (!m_media || m_media->kind != MediaItem::Kind::video)
        return;
    MediaItem trimmed = *m_media;
    trimmed.trim = TrimRange::within(start, end, trimmed.duration);
    setMedia(std::move(trimmed));
}
void PublishStore::trimTo(double seconds)
{
    if (!m_media)
        return;
    const double start = m_media->trim ? m_media->trim->start : 0;
    setTrim(start, start + seconds);
}
void PublishStore::setFocus(QPointF v)
{
    if (m_media) {
        m_media->focus = v;
        keepSelected();
    }
    assign(m_focus, v, &PublishStore::focusChanged);
}
void PublishStore::setPlayhead(double seconds)
{
    assign(m_playhead, std::max(0.0, seconds), &PublishStore::playheadChanged);
}
void PublishStore::setBusy(bool v)
{
    assign(m_busy, v, &PublishStore::busyChanged);
}
void PublishStore::setStatus(QString v)
{
    assign(m_status, std::move(v), &PublishStore::statusChanged);
}
void PublishStore::setStatusKind(StatusKind v)
{
    assign(m_statusKind, v, &PublishStore::statusKindChanged);
}
void PublishStore::setBurst(int v)
{
    assign(m_burst, v, &PublishStore::burstChanged);
}
void PublishStore::setConnected(std::optional<QSet<QString>> v)
{
    assign(m_connected, std::move(v), &PublishStore::connectedChanged);
}
void PublishStore::setCheckingConnections(bool v)
{
    assign(m_checkingConnections, v, &PublishStore::checkingConnectionsChanged);
}
void PublishStore::setShowSettings(bool v)
{
    assign(m_showSettings, v, &PublishStore::showSettingsChanged);
}
void PublishStore::setShowNewProfile(bool v)
{
    assign(m_showNewProfile, v, &PublishStore::showNewProfileChanged);
}
void PublishStore::setShowPreview(bool v)
{
    assign(m_showPreview, v, &PublishStore::showPreviewChanged);
}
void PublishStore::setShowConfirm(bool v)
{
    assign(m_showConfirm, v, &PublishStore::showConfirmChanged);
}
void PublishStore::setShowDelete(bool v)
{
    assign(m_showDelete, v, &PublishStore::showDeleteChanged);
}
void PublishStore::setLastResults(QList<PostResult> v)
{
    assign(m_lastResults, std::move(v), &PublishStore::lastResultsChanged);
}
void PublishStore::setShowResults(bool v)
{
    assign(m_showResults, v, &PublishStore::showResultsChanged);
}

void PublishStore::setShowHistory(bool v)
{
    assign(m_showHistory, v, &PublishStore::showHistoryChanged);
}

void PublishStore::setPublishProgress(std::optional<double> v)
{
    assign(m_publishProgress, v, &PublishStore::publishProgressChanged);
}

void PublishStore::setPostType(PostType type)
{
    assign(m_postType, type, &PublishStore::postTypeChanged);
    applyFormatRule();
}

// Story and reel are vertical formats. Assigning the format alone does not run this, so the store
// does not stop a 16:9 story by itself; the format picker offers only 9:16 for them.
void PublishStore::applyFormatRule()
{
    if (isVertical() && m_ratio != Ratio::portrait)
        setRatio(Ratio::portrait);
}

void PublishStore::report(QString status, StatusKind kind)
{
    setStatus(std::move(status));
    setStatusKind(kind);
}

void PublishStore::notifyChanged()
{
    Q_EMIT changed();
}

} // namespace lumen
