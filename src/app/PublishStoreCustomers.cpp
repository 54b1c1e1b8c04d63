// The customer operations of the store.
#include "PublishStore.h"

#include "model/UserDefaults.h"
#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "platform/Desktop.h"

#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString quoted(const QString &name)
{
    return u"„"_s + name + u"“"_s;
}

} // namespace

const Profile *PublishStore::currentProfile() const
{
    if (!m_currentID)
        return nullptr;
    for (const Profile &p : m_profiles) {
        if (p.id == *m_currentID)
            return &p;
    }
    return nullptr;
}

void PublishStore::rememberCurrent(const QUuid &id)
{
    UserDefaults::setValue(u"currentProfile"_s, identifierText(id));
}

void PublishStore::apply(const Profile &profile)
{
    setCurrentID(profile.id);
    rememberCurrent(profile.id);
    setChannels(ChannelSet(profile.channels.cbegin(), profile.channels.cend()));
    setCaption(profile.caption);
    setLocation(profile.location);
    setPostType(profile.postType); // the format rule runs here with the old format …
    setRatio(profile.ratio);
    setMusic(profile.music);
    setMusicVolume(profile.musicVolume);
    setOriginalVolume(profile.originalVolume);
    // A customer's post starts as one text, with the customer's usual first comment and options.
    setOwnTexts(false);
    clearNetworkTexts();
    setFirstComment(profile.firstComment);
    setPostOptions(profile.options);
    applyFormatRule(); // … and again with the customer's own
}

void PublishStore::announceHistory()
{
    HistoryStore *history = m_services.history;
    if (!history)
        return;
    if (!history->notice().isEmpty()) {
        report(history->notice(), StatusKind::error);
        return;
    }
    const int interrupted = history->interruptedCount();
    if (interrupted == 0)
        return;
    m_historyOnInterrupted = true;
    report(interrupted == 1 ? u"Ein Beitrag wurde unterbrochen – ob er ankam, ist unklar; „Verlauf …“ zeigt ihn."_s
                            : u"%1 Beiträge wurden unterbrochen – ob sie ankamen, ist unklar; „Verlauf …“ zeigt sie."_s.arg(
                                  interrupted),
           StatusKind::error);
}

void PublishStore::useHistory(HistoryStore *history)
{
    keepDraft();
    const std::optional<QUuid> current = m_currentID;
    m_services.history = history;
    m_customerConflict.clear();
    m_historyOnInterrupted = false;
    loadCustomers();
    Q_EMIT profilesChanged();
    Q_EMIT changed();
    const auto same = std::find_if(m_profiles.cbegin(), m_profiles.cend(),
                                   [&](const Profile &p) { return p.id == current; });
    if (same == m_profiles.cend())
        apply(Profile(m_profiles.first()));
    Q_EMIT historyChanged();
}

void PublishStore::applyContent(const Composition &post)
{
    setChannels(ChannelSet(post.channels.cbegin(), post.channels.cend()));
    setCaption(post.caption);
    setLocation(post.location);
    setPostType(post.postType);
    setRatio(post.ratio);
    setMusic(post.music);
    setMusicURL(post.musicFile.isEmpty() ? std::nullopt : std::optional(QUrl::fromLocalFile(post.musicFile)));
    setMusicVolume(post.musicVolume);
    setOriginalVolume(post.originalVolume);
    clearNetworkTexts();
    for (auto it = post.texts.cbegin(); it != post.texts.cend(); ++it)
        setNetworkText(it.key(), *it);
    setOwnTexts(post.ownTexts);
    setFirstComment(post.firstComment);
    setPostOptions(post.options);
    applyFormatRule();
}

QCoro::Task<> PublishStore::compose(Composition post)
{
    applyContent(post);
    if (post.schedule) {
        setScheduleDate(*post.schedule);
        setWhen(When::later);
    } else {
        setWhen(When::now);
    }
    replaceMediaList({}, -1);
    auto loading = loadFiles(post.media, false);
    co_await std::move(loading);
}

void PublishStore::reuse(const HistoryEntry &entry)
{
    const Composition post = entry.content();
    applyContent(post);
    setWhen(When::now);
    if (post.media.isEmpty()) {
        report(u"Beitrag übernommen."_s, StatusKind::ok);
        return;
    }
    // The history is a file on disk: a path in it that names a folder or a device is not a medium.
    QStringList missing;
    QStringList notFiles;
    QList<MediaItem> present;
    for (const MediaItem &m : post.media) {
        const QFileInfo source(m.url.toLocalFile());
        if (source.exists() && !source.isFile())
            notFiles.append(source.fileName());
        else if (!source.exists())
            missing.append(source.fileName());
        else
            present.append(m);
    }
    QString note;
    if (!notFiles.isEmpty() && post.media.size() == 1) {
        note = u"Beitrag übernommen; „%1“ ist keine Datei und wird nicht geladen."_s.arg(notFiles.first());
    } else if (!missing.isEmpty() || !notFiles.isEmpty()) {
        missing += notFiles;
        QStringList names;
        for (const QString &n : std::as_const(missing))
            names.append(quoted(n));
        note = missing.size() == 1 ? u"Beitrag übernommen; die Datei "_s + names.first() + u" fehlt."_s
                                   : u"Beitrag übernommen; es fehlen "_s + names.join(u", "_s) + u"."_s;
    }
    if (!present.isEmpty()) {
        // Said once the others are read, so that it is what stays in the status line.
        loadFiles(present, false, note);
    } else if (!note.isEmpty()) {
        report(note, StatusKind::error);
    }
}

QString PublishStore::compositionFingerprint() const
{
    QString media;
    for (const MediaItem &m : m_mediaList)
        media += QChar(0) + m.url.toString();
    QString words;
    if (m_ownTexts) {
        for (auto it = m_networkTexts.cbegin(); it != m_networkTexts.cend(); ++it)
            words += QChar(1) + rawValue(it.key()) + QChar(0) + *it;
    }
    return m_caption + media + words + QChar(2) + m_firstComment;
}

void PublishStore::keepDraft()
{
    HistoryStore *history = m_services.history;
    if (!history || !history->isOpen())
        return;
    // Words written for one network alone are work too.
    const bool ownWords = m_ownTexts && std::any_of(m_networkTexts.cbegin(), m_networkTexts.cend(),
                                                    [](const QString &t) { return !t.trimmed().isEmpty(); });
    if (m_caption.trimmed().isEmpty() && m_mediaList.isEmpty() && !ownWords && m_firstComment.trimmed().isEmpty())
        return;
    const Profile *current = currentProfile();
    if (current && current->caption == m_caption && m_mediaList.isEmpty() && !ownWords &&
        current->firstComment == m_firstComment)
        return; // the preset itself
    if (compositionFingerprint() == m_sentComposition)
        return;
    keepSelected();
    HistoryEntry draft;
    draft.created = m_services.clock();
    if (current) {
        draft.customerId = current->id;
        draft.customerName = current->name;
    }
    Composition post = composition();
    // A draft is not planned: its time is picked again when it is sent.
    post.schedule.reset();
    draft.setContent(post);
    if (!history->keepDraft(draft))
        report(u"Der Entwurf konnte nicht im Verlauf gespeichert werden."_s, StatusKind::error);
}

void PublishStore::scheduleConnectionRefresh()
{
    QTimer::singleShot(0, this, [this] { refreshConnections(); });
}

void PublishStore::select(const QUuid &id)
{
    const auto it =
        std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile &p) { return p.id == id; });
    if (it == m_profiles.cend())
        return;
    const Profile profile = *it; // apply() may not keep a reference into the list alive
    keepDraft();
    apply(profile);
    scheduleConnectionRefresh();
    report(u"Kunde "_s + quoted(profile.name) + u" geladen."_s, StatusKind::ok);
}

Profile PublishStore::snapshot(const QString &name, const QUuid &id, const QString &profileKey) const
{
    Profile p;
    p.id = id;
    p.name = name;
    p.channels = ordered(m_channels);
    p.caption = m_caption;
    p.location = m_location;
    p.postType = m_postType;
    p.ratio = m_ratio;
    p.music = m_music;
    p.musicVolume = m_musicVolume;
    p.originalVolume = m_originalVolume;
    p.profileKey = profileKey;
    p.firstComment = m_firstComment;
    p.options = m_postOptions;
    return p;
}

void PublishStore::saveCurrent()
{
    const Profile *current = currentProfile();
    if (!current)
        return;
    const qsizetype index = current - m_profiles.constData();
    const Profile saved = snapshot(current->name, current->id, current->profileKey);
    QList<Profile> list = m_profiles;
    list[index] = saved;
    setProfiles(std::move(list));
    if (!persistProfiles())
        return;
    reportCustomerChange(u"Kunde "_s + quoted(saved.name) + u" gespeichert."_s);
    if (m_services.desktop)
        m_services.desktop->playSound(u"Pop"_s);
}

void PublishStore::addProfile(const QString &name, const QString &profileKey)
{
    const Profile profile = snapshot(name, QUuid::createUuid(), profileKey);
    QList<Profile> list = m_profiles;
    list.append(profile);
    setProfiles(std::move(list));
    setCurrentID(profile.id);
    rememberCurrent(profile.id);
    if (!persistProfiles())
        return;
    reportCustomerChange(u"Kunde "_s + quoted(name) + u" angelegt."_s);
    if (m_services.desktop)
        m_services.desktop->playSound(u"Pop"_s);
}

void PublishStore::updateProfile(const QString &name, const QString &profileKey)
{
    const Profile *current = currentProfile();
    if (!current)
        return;
    const qsizetype index = current - m_profiles.constData();
    QList<Profile> list = m_profiles;
    list[index].name = name;
    list[index].profileKey = profileKey;
    setProfiles(std::move(list));
    if (!persistProfiles())
        return;
    reportCustomerChange(u"Kunde "_s + quoted(name) + u" aktualisiert."_s);
}

void PublishStore::deleteCurrent()
{
    const Profile *current = currentProfile();
    if (!current)
        return;
    keepDraft();
    const QString name = current->name;
    const QUuid id = current->id;
    QList<Profile> list = m_profiles;
    list.removeIf([&](const Profile &p) { return p.id == id; });
    if (list.isEmpty())
        list = Profile::starter();
    setProfiles(std::move(list));
    if (!persistProfiles())
        return;
    apply(Profile(m_profiles.first()));
    scheduleConnectionRefresh();
    reportCustomerChange(quoted(name) + u" gelöscht."_s);
}

bool PublishStore::persistProfiles()
{
    if (m_sharesCustomers)
        return persistShared();
    // Storage failures are silent: the list in memory keeps the change and the caller reports success.
    (void)m_profileFile.write(m_profiles);
    return true;
}

void PublishStore::toggle(Channel channel)
{
    ChannelSet set = m_channels;
    if (!set.remove(channel))
        set.insert(channel);
    setChannels(std::move(set));
}

} // namespace lumen
