#pragma once

#include "history/HistoryStore.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumen {

// This computer's copy of a team's customers, "team-kunden-<team>.json" in the application folder:
// what the server held when it was last reached, and the list as changed here since. A window that
// starts while the server is away works from it, and changes made meanwhile wait in it, also over a
// restart or a time with another team, until they can go to the server. No profile keys: those stay
// in the credential store.
struct TeamCustomerCopy
{
    QList<SharedCustomer> team;  // as the server last had them, each with its revision
    QList<Profile> here;         // this computer's list, its profile keys empty
    bool waiting = false;        // `here` holds changes the server has not had yet

    // The file of that team (server, port, database and user).
    [[nodiscard]] static QString path(const TeamDatabase &of);
    // The copy of that team (server, port, database and user); nothing for another team's, a missing
    // or an unreadable file.
    [[nodiscard]] static std::optional<TeamCustomerCopy> read(const TeamDatabase &of);
    // Replaces the file atomically, readable by the user only.
    bool write(const TeamDatabase &of) const;
};

} // namespace lumen
