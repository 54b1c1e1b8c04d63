#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumen {

class HistoryStore;
class PublishStore;
class TeamNotifications;

// Keeps the window with its team: colleagues' changes heard as the server announces them, and a
// server that went away looked for again in the background (never on the main thread), so that
// what this computer kept meanwhile goes there once it is back. The status line says when the
// history is kept here and when the server is back.
class TeamLink final : public QObject
{
    Q_OBJECT

public:
    TeamLink(PublishStore &store, HistoryStore &history, QObject *parent = nullptr);
    ~TeamLink() override;

    // Looks at once instead of at the next tick (tests, and a manager pressing for it).
    QCoro::Task<> look();

private:
    void listen();

    PublishStore &m_store;
    HistoryStore &m_history;
    std::unique_ptr<TeamNotifications> m_notifications;
    QTimer m_watch;
    bool m_looking = false;
    bool m_wasAway = false;
};

} // namespace lumen
