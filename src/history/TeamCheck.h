#pragma once

#include "model/TeamDatabase.h"

#include <QString>

namespace lumen::TeamCheck {

// What "Verbindung prüfen" found, in one German sentence.
struct Result
{
    bool ok = false;
    QString sentence;
};

// The driver's words about a failed connection as one German sentence: the server not reachable,
// a wrong password, a certificate not trusted, a database missing, or the driver's own words.
// libpq writes some of them in the user's language and the server in its own, so both are read.
[[nodiscard]] QString failureSentence(const TeamDatabase &team, const QString &driverText);

// Connects with these settings and looks at what is there: the text encoding and the history's
// schema version. Blocks for up to the connection's time-out: call it off the main thread.
[[nodiscard]] Result check(const TeamDatabase &team, const QString &password);

// The sentence of a database whose schema a newer version of the program wrote.
[[nodiscard]] QString newerSchemaSentence();
// The sentence of a database that does not keep its texts as UTF-8.
[[nodiscard]] QString encodingSentence(const TeamDatabase &team);

} // namespace lumen::TeamCheck
