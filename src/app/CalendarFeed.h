#pragma once

#include "model/CalendarPost.h"
#include "publishing/Ayrshare.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumen {

struct HistoryEntry;
struct Profile;
class PublishStore;

// The history's entries and the service's posts of one span as the calendar's posts: a post the
// history recorded and the service holds is one post (the service's id tells); an entry without the
// service's id stands alone, as does a post made elsewhere. Ordered by time, then customer.
// `profiles`: the customers whose service posts these are (by profile key), for their names.
// `now`: a planned post of the history whose time has passed counts as sent unless the service
// says otherwise.
[[nodiscard]] QList<CalendarPost> mergeCalendar(const QList<HistoryEntry> &entries,
                                                const QList<Ayrshare::ServicePost> &servicePosts,
                                                const QList<Profile> &profiles,
                                                const QDateTime &now = QDateTime::currentDateTimeUtc());

// The calendar's posts for a span, kept fresh. Setting a span shows the history's entries at once and
// asks the service for its posts (for the account and every customer's profile) in the background;
// the window never waits. A service that cannot be reached leaves the local posts, with a quiet note.
// An answer that arrives after the span changed, or after the feed is gone, is dropped.
class CalendarFeed : public QObject
{
    Q_OBJECT

public:
    explicit CalendarFeed(PublishStore &store, QObject *parent = nullptr);
    ~CalendarFeed() override;

    // [from, to) in UTC.
    void setSpan(QDateTime from, QDateTime to);
    [[nodiscard]] QDateTime from() const { return m_from; }
    [[nodiscard]] QDateTime to() const { return m_to; }
    // Reads the history again and asks the service ("Aktualisieren").
    void refresh();
    [[nodiscard]] const QList<CalendarPost> &posts() const { return m_posts; }
    // Empty, or one sentence: the service could not be asked ("Posting-Dienst nicht erreichbar – nur
    // die Beiträge dieses Rechners."), or no key is set.
    [[nodiscard]] const QString &note() const { return m_note; }
    [[nodiscard]] bool loading() const { return m_loading; }

    // Moves a planned post to `when` (UTC): refused before sending when that time has passed or the
    // post cannot move; then the service's update; only when the service agreed are the post and its
    // history entry changed. Returns nothing on success, else the sentence why (the service's words
    // for a refusal).
    QCoro::Task<std::optional<QString>> move(CalendarPost post, QDateTime when);

Q_SIGNALS:
    void postsChanged();
    void noteChanged();
    void loadingChanged();

private:
    QCoro::Task<> askService(quint64 generation);
    void rebuild();
    void setNote(QString note);
    void setLoading(bool loading);

    PublishStore &m_store;
    QDateTime m_from;
    QDateTime m_to;
    quint64 m_generation = 0; // a span or refresh asked later wins
    QList<Ayrshare::ServicePost> m_servicePosts;
    // Each planned entry's time as the history held it since the service was last read: a time the
    // history learns later (a colleague's move the service agreed to) is newer than that answer.
    QHash<QUuid, QDateTime> m_plannedSince;
    // Planned times learned since the service was last asked (a move here or in a colleague's window),
    // by the service's id: its answer, read before them, does not undo them.
    QHash<QString, QDateTime> m_learnedSinceAsked;
    QList<CalendarPost> m_posts;
    QString m_note;
    bool m_loading = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumen
