#pragma once

#include "history/HistoryStore.h"
#include "model/Channel.h"
#include "model/Composition.h"
#include "model/FocusPath.h"
#include "model/MediaItem.h"
#include "model/MusicMode.h"
#include "model/PostResult.h"
#include "model/PostType.h"
#include "model/Profile.h"
#include "model/ProfileFile.h"
#include "model/Ratio.h"
#include "model/ServiceAddresses.h"
#include "preflight/Preflight.h"
#include "publishing/Ayrshare.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumen {

class Desktop;
class AheadExport;
class HistoryStore;
struct ExportInputs;
struct HistoryEntry;
struct SubjectTrack;

// The one object that holds the application's state: the customers, the post being composed, the
// status line, the sheet flags and the last results. It lives on the main thread. Every assignment to
// a field emits that field's signal and the general changed() signal, also when the value is the same,
// so views simply redraw from the store. Derived values are computed on every read.
class PublishStore : public QObject
{
    Q_OBJECT

public:
    enum class StatusKind { info, ok, error };
    Q_ENUM(StatusKind)

    // The collaborators, made in main; tests pass fakes and local addresses.
    struct Services
    {
        Desktop *desktop = nullptr;
        QNetworkAccessManager *network = nullptr;
        ServiceAddresses addresses = ServiceAddresses::defaults();
        std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc;
        // Where runs are recorded; none: runs go out unrecorded.
        HistoryStore *history = nullptr;
        // The networks' limits; none: the table compiled into the program.
        const NetworkLimits *limits = nullptr;
    };

    explicit PublishStore(Services services, QObject *parent = nullptr);
    ~PublishStore() override;

    // ---- published fields
    [[nodiscard]] const QList<Profile> &profiles() const { return m_profiles; }
    [[nodiscard]] const std::optional<QUuid> &currentID() const { return m_currentID; }
    [[nodiscard]] const ChannelSet &channels() const { return m_channels; }
    [[nodiscard]] PostType postType() const { return m_postType; }
    [[nodiscard]] Ratio ratio() const { return m_ratio; }
    [[nodiscard]] const QString &caption() const { return m_caption; }
    [[nodiscard]] const QString &location() const { return m_location; }
    // Each network its own words: whether the composer shows a text per network, the texts adapted
    // so far (the others follow the caption), the first comment and the networks' options.
    [[nodiscard]] bool ownTexts() const { return m_ownTexts; }
    [[nodiscard]] const QMap<Channel, QString> &networkTexts() const { return m_networkTexts; }
    // The words `channel` gets: its adapted text while the switch is on, else the caption.
    [[nodiscard]] const QString &textFor(Channel channel) const;
    [[nodiscard]] bool isAdapted(Channel channel) const { return m_ownTexts && m_networkTexts.contains(channel); }
    [[nodiscard]] const QString &firstComment() const { return m_firstComment; }
    [[nodiscard]] const PostOptions &postOptions() const { return m_postOptions; }
    [[nodiscard]] MusicMode music() const { return m_music; }
    [[nodiscard]] double musicVolume() const { return m_musicVolume; }
    [[nodiscard]] double originalVolume() const { return m_originalVolume; }
    [[nodiscard]] const std::optional<QUrl> &musicURL() const { return m_musicURL; }
    [[nodiscard]] When when() const { return m_when; }
    [[nodiscard]] const QDateTime &scheduleDate() const { return m_scheduleDate; }
    // The selected medium of the post: the one on the crop stage, which the focus, the trim and the
    // following of the store's single-medium operations work on.
    [[nodiscard]] const std::optional<MediaItem> &media() const { return m_media; }
    // Every medium of the post, in its order; the selected one as it is now.
    [[nodiscard]] const QList<MediaItem> &mediaList() const { return m_mediaList; }
    // The selected medium's place in mediaList(); -1 without media.
    [[nodiscard]] int selectedMedium() const { return m_selected; }
    // How many media the post can take: the most any chosen network takes for the post type.
    [[nodiscard]] int mostMedia() const;
    [[nodiscard]] QPointF focus() const { return m_focus; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString &status() const { return m_status; }
    [[nodiscard]] StatusKind statusKind() const { return m_statusKind; }
    [[nodiscard]] int burst() const { return m_burst; }
    [[nodiscard]] const std::optional<QSet<QString>> &connected() const { return m_connected; }
    [[nodiscard]] bool checkingConnections() const { return m_checkingConnections; }
    [[nodiscard]] bool showSettings() const { return m_showSettings; }
    [[nodiscard]] bool showNewProfile() const { return m_showNewProfile; }
    [[nodiscard]] bool showPreview() const { return m_showPreview; }
    [[nodiscard]] bool showConfirm() const { return m_showConfirm; }
    [[nodiscard]] bool showDelete() const { return m_showDelete; }
    [[nodiscard]] const QList<PostResult> &lastResults() const { return m_lastResults; }
    [[nodiscard]] bool showResults() const { return m_showResults; }
    [[nodiscard]] bool showHistory() const { return m_showHistory; }
    // Progress of the publish run's current step (export, then upload), 0…1; nothing when unknown.
    [[nodiscard]] const std::optional<double> &publishProgress() const { return m_publishProgress; }

    void setProfiles(QList<Profile> profiles);
    void setCurrentID(std::optional<QUuid> id);
    void setChannels(ChannelSet channels);
    // Runs the format rule: story and reel are always 9:16.
    void setPostType(PostType type);
    void setRatio(Ratio ratio);
    void setCaption(QString caption);
    void setLocation(QString location);
    void setOwnTexts(bool own);
    // Adapts `channel`'s text: from now on it no longer follows the caption.
    void setNetworkText(Channel channel, QString text);
    // Links `channel`'s text to the caption again ("Wie Haupttext").
    void linkNetworkText(Channel channel);
    // Every network follows the caption again.
    void clearNetworkTexts();
    void setFirstComment(QString comment);
    void setPostOptions(PostOptions options);
    // The description of the medium at `index` (see MediaItem::altText).
    void setAltText(int index, QString text);
    void setMusic(MusicMode music);
    void setMusicVolume(double volume);
    void setOriginalVolume(double volume);
    void setMusicURL(std::optional<QUrl> url);
    void setWhen(When when);
    void setScheduleDate(QDateTime date);
    // Replaces the selected medium (adds it when there is none); nothing removes it.
    void setMedia(std::optional<MediaItem> media);
    // Puts the medium at `index` on the crop stage.
    void selectMedium(int index);
    // Moves the medium at `from` to the place `to` (both in 0 … count-1); the selection moves with it.
    void moveMedium(int from, int to);
    // Takes the medium at `index` out of the post; its background export stops.
    void removeMedium(int index);
    // The post as one value, as it stands now: what a run sends, a draft keeps and the history records.
    [[nodiscard]] Composition composition() const;
    // The posted part of the loaded video, held to the video (see TrimRange::within); nothing for an
    // image or without a medium.
    void setTrim(double start, double end);
    // Sets the end so the posted part is `seconds` long from its start: a length note's offer.
    void trimTo(double seconds);
    // Looks for the subject of the loaded medium, off the main thread, and sets the focus so the
    // crop window of the format holds it; the status line says what was found. A new medium stops it.
    QCoro::Task<> findSubject();
    [[nodiscard]] bool findingSubject() const { return m_subjectSearch != nullptr; }

    // ---- the export made ahead of "Posten"
    // What the export of the composed medium depends on, as it stands now; nothing without a medium.
    [[nodiscard]] std::optional<ExportInputs> exportInputs() const;
    // The same for every medium of the post, in its order; nothing at a place whose medium has not
    // settled (a followed video whose subject is still being tracked).
    [[nodiscard]] QList<std::optional<ExportInputs>> allExportInputs() const;
    // The background export of the composed medium; it follows the composer by itself.
    [[nodiscard]] AheadExport &aheadExport() const { return *m_ahead; }

    // ---- following the subject of a video
    // Whether the loaded video's crop window can move in the current format (not when the video
    // already has the format's shape).
    [[nodiscard]] bool canFollow() const;
    [[nodiscard]] bool following() const { return m_media && m_media->follow; }
    // Switches following on or off for the loaded video. On: its subject is tracked off the main
    // thread, once per file (progress in the status line), and the path is shown and exported.
    QCoro::Task<> setFollowing(bool on);
    // The crop window's path while following, moved by the user's offset; empty when not following,
    // when the window cannot move, or until the subject has been tracked.
    [[nodiscard]] const FocusPath &followPath() const;
    // The focus as the crop stage shows it: the path's at the playhead while following, else the focus.
    [[nodiscard]] QPointF shownFocus() const;
    // Moves the whole path so that it passes `focus` at the playhead (a drag while following).
    void moveFollowPath(QPointF focus);
    // The moment of the video the crop stage shows, in seconds of the source.
    [[nodiscard]] double playhead() const { return m_playhead; }
    void setPlayhead(double seconds);
    void setFocus(QPointF focus);
    void setBusy(bool busy);
    void setStatus(QString status);
    void setStatusKind(StatusKind kind);
    void setBurst(int burst);
    void setConnected(std::optional<QSet<QString>> connected);
    void setCheckingConnections(bool checking);
    void setShowSettings(bool show);
    void setShowNewProfile(bool show);
    void setShowPreview(bool show);
    void setShowConfirm(bool show);
    void setShowDelete(bool show);
    void setLastResults(QList<PostResult> results);
    void setShowResults(bool show);
    void setShowHistory(bool show);
    void setPublishProgress(std::optional<double> progress);

    // Sets the status line's text and kind together.
    void report(QString status, StatusKind kind);
    // Tells observers to redraw although no field changed (the secret store is not observable).
    void notifyChanged();

    // ---- the current customer and customer operations
    // The customer whose id is currentID; null when there is none.
    [[nodiscard]] const Profile *currentProfile() const;
    void select(const QUuid &id);
    void apply(const Profile &profile);
    void saveCurrent();
    void addProfile(const QString &name, const QString &profileKey);
    void updateProfile(const QString &name, const QString &profileKey);
    void deleteCurrent();
    // Keeps the customer list: in the customer file, or in the team's shared history. False when a
    // colleague's change came first (the list then holds theirs and the status says who) or the team
    // database could not take it; the caller then reports no success.
    bool persistProfiles();
    void toggle(Channel channel);

    // ---- a team's shared customers
    // Whether the customers come from the team's shared history rather than the customer file.
    [[nodiscard]] bool sharesCustomers() const { return m_sharesCustomers; }
    // Why the last change of a customer was not kept ("Inzwischen von Anna Berg geändert."); empty
    // when it was.
    [[nodiscard]] const QString &customerConflict() const { return m_customerConflict; }
    // Whether this computer lacks the profile key a colleague gave the customer.
    [[nodiscard]] bool lacksProfileKey(const Profile &profile) const;
    // "Kunden ins Team übernehmen": the customer file's customers into the team, once; the sentence
    // of what happened.
    QString pushCustomersToTeam();
    // A colleague changed something in the shared history ("history", "customers"): what the window
    // shows follows, what the manager is typing stays.
    void teamChanged(const QString &topic);

    // ---- media intake
    // Classifies the file and starts its inspection; the result reaches the store later and replaces
    // the post's media.
    void load(const QUrl &url);
    // The files become the post's media in this order (a file that cannot be read is named in the
    // status line and left out); `append`: after the media the post has.
    void load(const QList<QUrl> &urls, bool append = false);
    QCoro::Task<> chooseMedia();
    // The file panel for media to add after the post's own.
    QCoro::Task<> addMedia();
    QCoro::Task<> chooseMusic();

    // ---- publishing
    // Exports, uploads, posts and hands off the composed post; never fails, reports in the results,
    // the status line and a sound. A call while a run is active does nothing.
    QCoro::Task<> publish();
    // Posts the last run's post once more to exactly the service channels that failed in it, with that
    // run's text, options, time and uploaded file (nothing is exported again; an export that never got
    // uploaded is uploaded now). Hand-offs are not repeated. The new outcomes replace the failed lines
    // of lastResults. Reports like a run; does nothing while a run is active or when nothing failed.
    QCoro::Task<> retryFailed();
    // Sends an interrupted run of the history once more, exactly as it went: the same request under the
    // same idempotency key (the service answers a request it already took with its first outcome, so
    // nothing is posted twice) and the same uploaded medium; the export is uploaded again only when the
    // entry has no access address. Hand-offs are not repeated. The entry is completed from the answer
    // and the outcome reported like a run's. Does nothing while a run is active or for another entry.
    QCoro::Task<> resendInterrupted(QUuid entryId);
    // Asks the service how a planned post stands and writes its channels' states and links into its
    // history entry. Reports in the status line.
    QCoro::Task<> refreshPlanned(QUuid entryId);
    // Takes a planned post back at the service; its history entry records the deletion. A refusal is
    // reported with the service's words and changes nothing.
    QCoro::Task<> deletePlanned(QUuid entryId);
    // The service channels of the last run whose line in lastResults failed: what retryFailed() sends.
    // After a request that went unanswered, every channel of that request: it is sent again as it was,
    // under the same idempotency key.
    [[nodiscard]] QList<Channel> failedServiceChannels() const;
    // Whether the last run's (or retry's) posting request went out and got no answer.
    [[nodiscard]] bool lastRunUnclear() const;

    // ---- the history
    // Tells the status line at start what the history has to say: a file it could not use, else the
    // runs that were interrupted, whose posts may or may not have arrived; "Verlauf …" then opens on
    // those until it has been opened once.
    void announceHistory();
    // Another history from now on: the team's database was turned on, off or changed in the
    // settings. The customers come from the new one; what is being typed stays in the composer while
    // its customer is there too, else it is kept as a draft in the old one. Not while a run is on its
    // way (busy()): its entry is written where it was recorded.
    void useHistory(HistoryStore *history);
    // The settings sheet stored changed team settings; whoever owns the histories follows them.
    void teamSettingsSaved() { Q_EMIT teamSettingsChanged(); }
    [[nodiscard]] bool historyOpensOnInterrupted() const { return m_historyOnInterrupted; }
    void historyOpened() { m_historyOnInterrupted = false; }
    // Puts a recorded post back into the composer: text, channels, post type, format, location and
    // music settings, not its planned time; its medium too while the source file is there, otherwise
    // the status line names the missing file.
    void reuse(const HistoryEntry &entry);
    // Puts the post into the composer as it stands, its time too, and reads its media (their focus,
    // trim and following kept); ends when they are read. What cannot be read is named in the status
    // line and left out.
    QCoro::Task<> compose(Composition post);
    // Keeps the composition as the current customer's draft in the history when it holds a text or a
    // medium, was not sent as it is, and differs from the customer's preset. Called before the
    // composer is replaced (another customer picked, the customer deleted, an import) and at quit.
    void keepDraft();

    // ---- customer import
    QCoro::Task<> saveImportTemplate();
    QCoro::Task<> importProfiles();

    // ---- connection status
    QCoro::Task<> refreshConnections();
    void openConnectPage();

    // ---- derived values, computed on every read
    [[nodiscard]] bool isVertical() const;
    [[nodiscard]] QList<Channel> visibleChannels() const;
    [[nodiscard]] QList<Channel> targets() const;
    [[nodiscard]] QList<Channel> skipped() const;
    [[nodiscard]] QStringList notes() const;
    // The limits the post breaks on its targets before the export, blocking and not (the blocking
    // ones are notes too).
    [[nodiscard]] QList<Finding> findings() const;
    // The findings that do not block, each sentence once, after the notes.
    [[nodiscard]] QStringList hints() const;
    // What the pre-flight knows about the post before the export.
    [[nodiscard]] PostFacts postFacts() const;
    // Every count of the caption; worked out once per caption, not on every redraw.
    [[nodiscard]] const TextCounts &captionCounts() const;
    // The counts of the words `channel` gets: the caption's, or its adapted text's (kept per channel).
    [[nodiscard]] const TextCounts &countsFor(Channel channel) const;
    // The length of `channel`'s words as that network counts them for the post type, and its limit.
    struct TextCount
    {
        qsizetype count = 0;
        qsizetype limit = 0;
        [[nodiscard]] qsizetype excess() const { return count - limit; }
    };
    [[nodiscard]] TextCount textCount(Channel channel) const;
    [[nodiscard]] QString youtubeTitle() const;
    [[nodiscard]] QString postButtonTitle() const;

    [[nodiscard]] const Services &services() const { return m_services; }
    [[nodiscard]] const NetworkLimits &limits() const
    {
        return m_services.limits ? *m_services.limits : NetworkLimits::builtIn();
    }

Q_SIGNALS:
    void changed();
    void profilesChanged();
    void currentIDChanged();
    void channelsChanged();
    void postTypeChanged();
    void ratioChanged();
    void captionChanged();
    void locationChanged();
    void ownTextsChanged();
    void networkTextsChanged();
    void firstCommentChanged();
    void postOptionsChanged();
    void musicChanged();
    void musicVolumeChanged();
    void originalVolumeChanged();
    void musicURLChanged();
    void whenChanged();
    void scheduleDateChanged();
    void mediaChanged();
    void focusChanged();
    // The path to follow changed: tracked, switched, moved, or another format.
    void followPathChanged();
    void playheadChanged();
    void busyChanged();
    void statusChanged();
    void statusKindChanged();
    void burstChanged();
    void connectedChanged();
    void checkingConnectionsChanged();
    void showSettingsChanged();
    void showNewProfileChanged();
    void showPreviewChanged();
    void showConfirmChanged();
    void showDeleteChanged();
    void lastResultsChanged();
    void showResultsChanged();
    void showHistoryChanged();
    void publishProgressChanged();
    // An entry of the history was written by a run, a resend or a planned post's lookup or deletion.
    void historyChanged();
    void teamSettingsChanged();

private:
    // What the last run keeps for a retry; defined with the publish run.
    struct RunRecord;

    // The end of a run or a retry: sound, burst and status line from lastResults.
    void reportOutcome(bool scheduled, const std::optional<QString> &refusedKey);
    template<typename T> void assign(T &field, T value, void (PublishStore::*signal)());
    void applyFormatRule();
    [[nodiscard]] Profile snapshot(const QString &name, const QUuid &id, const QString &profileKey) const;
    // Uploads every export of the run that has no access address yet, three at a time, and records
    // each address in the run's history entry as it comes; the status line counts the media. Throws
    // what the first failed upload threw, once the others under way have ended: the addresses got so
    // far stay, so a retry uploads only the rest.
    QCoro::Task<> uploadMissing(std::shared_ptr<RunRecord> run, QString key);
    struct UploadRound;
    QCoro::Task<> uploadLane(std::shared_ptr<UploadRound> round);
    void showUploading(const UploadRound &round);
    void noteUploaded(RunRecord &run, int index, const QString &address);
    // Starts refreshConnections() once the calling operation has returned.
    void scheduleConnectionRefresh();
    void rememberCurrent(const QUuid &id);
    // The profile key a recorded post went to, as this computer holds it today. A PublishError naming
    // the customer when the customer is gone or the key is no longer the one the post was sent with:
    // whatever is sent about that post must never reach another account.
    [[nodiscard]] QString sentProfileKey(const HistoryEntry &entry) const;
    // Inspects the files one after another and places each in the post as it is read, while no later
    // load replaced the media.
    // `wanted` names the files, and for media brought back from the history their focus, trim and
    // following, which are kept.
    // `note`: what the status line says once they are read, instead of what was loaded (the files a
    // recorded post named that are gone).
    QCoro::Task<> loadFiles(QList<MediaItem> wanted, bool append, QString note = {});
    // The inputs of one medium with the post's format and music.
    // `unsettledToo`: also for a followed video whose path is not known yet (with a fixed window).
    [[nodiscard]] std::optional<ExportInputs> exportInputsOf(const MediaItem &medium, const FocusPath &path,
                                                             bool unsettledToo = false) const;
    // The posting request for the post to these service channels, with the current customer's key;
    // the words are the first channel's.
    [[nodiscard]] Ayrshare::Job jobFor(const Composition &post, const QList<Channel> &serviceChannels) const;
    // The posting requests for the post: one per group of channels that get the same words (text,
    // first comment where taken, closed comments), in the channels' order, each with a fresh key.
    // One request for a post of one text.
    [[nodiscard]] QList<Ayrshare::Job> jobsFor(const Composition &post, const QList<Channel> &serviceChannels) const;
    // Sends the run's requests at `which` one after another. Each one's state is written to its
    // history entry, durably, as it goes out and once it is answered; its lines land in the request.
    // The lines of all of them, in order; never throws.
    QCoro::Task<QList<PostResult>> sendRequests(std::shared_ptr<RunRecord> run, QList<int> which, QString key,
                                                Ayrshare::XApp xApp);
    void recordRequests(const RunRecord &run, const QUuid &entry);
    // What the pre-flight knows of the post with this medium (none: without one).
    [[nodiscard]] PostFacts postFactsOf(const MediaItem *medium) const;
    // The path a followed medium's crop window takes; empty when it does not follow or is not tracked.
    [[nodiscard]] FocusPath followPathOf(const MediaItem &medium) const;
    // Writes the selected medium back into the list.
    void keepSelected();
    // The post's text, channels, type, format, location and music settings.
    void applyContent(const Composition &post);
    void replaceMediaList(QList<MediaItem> media, int selected);
    // What tells one composition from another for drafts: the text and the medium's file.
    [[nodiscard]] QString compositionFingerprint() const;
    // The subject track of the loaded video's whole length: kept from before, or tracked now off the
    // main thread with progress in the status line. Nothing when stopped, unreadable, or while
    // another search runs.
    QCoro::Task<std::shared_ptr<const SubjectTrack>> trackOfMedia();
    [[nodiscard]] std::shared_ptr<const SubjectTrack> knownTrack() const;

    Services m_services;
    ProfileFile m_profileFile;
    // The team's customers as last read or written, by id: what a change starts from.
    std::optional<QList<Profile>> readSharedCustomers();
    void startSharedCustomers();
    // The customers from the history's team, else from the customer file, else the starter.
    void loadCustomers();
    bool persistShared();
    // Sends what was changed while the server was away, each from the revision it was changed on.
    void sendWaitingCustomers();
    void keepCustomerCopy(const QList<Profile> &here) const;
    // The status line after a change of the customers, also saying when it waits for the server.
    void reportCustomerChange(const QString &sentence);
    bool m_sharesCustomers = false;
    bool m_customersWaiting = false; // changed here while the team's server was away
    QHash<QUuid, SharedCustomer> m_sharedBaseline;
    QString m_customerConflict;

    QList<Profile> m_profiles;
    std::optional<QUuid> m_currentID;
    ChannelSet m_channels;
    PostType m_postType = PostType::post;
    Ratio m_ratio = Ratio::feed;
    QString m_caption;
    QString m_location;
    bool m_ownTexts = false;
    QMap<Channel, QString> m_networkTexts;
    QString m_firstComment;
    PostOptions m_postOptions;
    MusicMode m_music = MusicMode::original;
    double m_musicVolume = 80;
    double m_originalVolume = 20;
    std::optional<QUrl> m_musicURL;
    When m_when = When::now;
    QDateTime m_scheduleDate;
    std::optional<MediaItem> m_media; // the selected one of m_mediaList, as the composer changes it
    QList<MediaItem> m_mediaList;
    int m_selected = -1;
    int m_loads = 0; // counts the loads that replace the media: an older one's files are dropped
    QPointF m_focus{0.5, 0.5};
    bool m_busy = false;
    QString m_status;
    StatusKind m_statusKind = StatusKind::info;
    int m_burst = 0;
    std::optional<QSet<QString>> m_connected;
    bool m_checkingConnections = false;
    bool m_showSettings = false;
    bool m_showNewProfile = false;
    bool m_showPreview = false;
    bool m_showConfirm = false;
    bool m_showDelete = false;
    QList<PostResult> m_lastResults;
    bool m_showResults = false;
    bool m_showHistory = false;
    bool m_historyOnInterrupted = false;
    std::optional<double> m_publishProgress;
    // Belongs to lastResults: replaced together with it by a run.
    std::shared_ptr<RunRecord> m_lastRun;
    // The composition the last recorded run sent; it needs no draft.
    QString m_sentComposition;
    mutable std::optional<TextCounts> m_captionCounts; // of m_caption; emptied when it changes
    mutable QMap<Channel, TextCounts> m_networkCounts; // of each adapted text; its entry goes when it changes
    mutable std::optional<TextCounts> m_firstCommentCounts; // of m_firstComment; emptied when it changes
    // Set while a subject search runs; raising it stops that search.
    std::shared_ptr<std::atomic_bool> m_subjectSearch;
    // Tracks by file (its path, size and time of change): another format needs no new analysis.
    QHash<QString, std::shared_ptr<const SubjectTrack>> m_tracks;
    struct PathCache
    {
        const SubjectTrack *track = nullptr;
        Ratio ratio = Ratio::feed;
        QPointF focus;
        QPointF offset;
        FocusPath path;
    };
    mutable PathCache m_pathCache;
    double m_playhead = 0;
    AheadExport *m_ahead = nullptr; // a child
};

} // namespace lumen
