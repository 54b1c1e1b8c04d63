#pragma once

#include "model/TeamDatabase.h"

#include <QSqlDatabase>
#include <QString>

namespace lumen {

// A connection named `name` to a team's server with these settings, not opened yet; invalid when
// Qt's PostgreSQL driver is missing. The password goes to the driver only.
[[nodiscard]] inline QSqlDatabase addTeamConnection(const QString &name, const TeamDatabase &team,
                                                    const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid())
        return db;
    db.setHostName(team.host);
    db.setPort(team.port);
    db.setDatabaseName(team.database);
    db.setUserName(team.user);
    db.setPassword(password);
    db.setConnectOptions(team.connectOptions());
    return db;
}

} // namespace lumen
