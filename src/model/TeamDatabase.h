#pragma once

#include <QString>

#include <optional>

namespace lumen {

// Where a team keeps its shared history and customers: a PostgreSQL server, or nothing (this
// computer's own SQLite file). Read from the user defaults (`team/…`); the password is not part of it
// and lives in the credential store under `passwordEntry`.
struct TeamDatabase
{
    // The credential store's account of the team database's password.
    static constexpr QStringView passwordEntry = u"team.password";

    QString host;     // empty: no team database
    int port = 5432;
    QString database;
    QString user;
    QString member;   // the manager's name shown with what they send and change
    QString sslMode = QStringLiteral("verify-full");

    [[nodiscard]] bool isOn() const { return !host.trimmed().isEmpty(); }
    // Which team this is, "user@host:port/database": what this computer keeps for a team is kept
    // for that one alone.
    [[nodiscard]] QString identity() const;
    // Whether the server is on this computer: a loopback address or a socket folder.
    [[nodiscard]] bool isLocal() const;
    // Why these settings cannot be used, in one German sentence; nothing when they can. A connection
    // without TLS is only allowed to this computer itself: elsewhere it would carry the password and
    // every post in the clear.
    [[nodiscard]] std::optional<QString> problem() const;
    // The driver's connection options (TLS mode, time-outs, the program's name on the server).
    [[nodiscard]] QString connectOptions() const;

    [[nodiscard]] static TeamDatabase fromUserDefaults();
    void toUserDefaults() const;
    // The login's full name, else its user name: what "Mein Name" starts as.
    [[nodiscard]] static QString loginName();

    friend bool operator==(const TeamDatabase &, const TeamDatabase &) = default;
};

} // namespace lumen
