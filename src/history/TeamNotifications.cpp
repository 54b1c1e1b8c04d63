#include "TeamNotifications.h"

#include "HistoryStore.h"
#include "TeamConnection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace lumen {

TeamNotifications::TeamNotifications(TeamDatabase team, QString password, QObject *parent)
    : QObject(parent)
    , m_team(std::move(team))
    , m_password(std::move(password))
    , m_connection(u"team-notifications-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    listen();
    // A dropped connection tells nobody: it is looked at now and then, and made again.
    m_watch.setInterval(10'000);
    connect(&m_watch, &QTimer::timeout, this, &TeamNotifications::check);
    m_watch.start();
}

TeamNotifications::~TeamNotifications()
{
    close();
}

bool TeamNotifications::listen()
{
    close();
    QSqlDatabase db = addTeamConnection(m_connection, m_team, m_password);
    if (!db.isValid() || !db.open() || !db.driver()->subscribeToNotification(HistoryStore::notificationChannel.toString()))
        return false;
    connect(db.driver(), &QSqlDriver::notification, this,
            [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                Q_EMIT changed(payload.toString());
            });
    m_listening = true;
    return true;
}

void TeamNotifications::close()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_listening = false;
}

void TeamNotifications::check()
{
    if (m_listening) {
        QSqlQuery ping(QSqlDatabase::database(m_connection, false));
        if (ping.exec(u"SELECT 1"_s))
            return;
    }
    if (listen()) {
        Q_EMIT changed(u"history"_s);
        Q_EMIT changed(u"customers"_s);
    }
}

} // namespace lumen
