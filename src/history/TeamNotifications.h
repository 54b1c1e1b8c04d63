#pragma once

#include "model/TeamDatabase.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace lumen {

// Hears a team's shared history change: a connection of its own listens on the server's notification
// channel, so a colleague's post, moved post or customer change reaches this window as it is
// committed, without asking the server again and again. A connection that drops is made again,
// and then everything counts as changed, as something may have been missed meanwhile.
class TeamNotifications final : public QObject
{
    Q_OBJECT

public:
    TeamNotifications(TeamDatabase team, QString password, QObject *parent = nullptr);
    ~TeamNotifications() override;

    [[nodiscard]] bool isListening() const { return m_listening; }

Q_SIGNALS:
    // `topic`: "history" or "customers".
    void changed(const QString &topic);

private:
    bool listen();
    void close();
    void check();

    TeamDatabase m_team;
    QString m_password;
    QString m_connection;
    bool m_listening = false;
    QTimer m_watch;
};

} // namespace lumen
