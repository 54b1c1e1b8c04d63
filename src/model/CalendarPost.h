#pragma once

#include "Channel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumen {

// One post in the calendar: an entry of the history, a post the service holds, or both (the same
// post, told by the service's id). Times are UTC; the calendar shows them in local time.
struct CalendarPost
{
    enum class State { planned, sent, failed, interrupted };
    enum class Source { history, service, both };

    std::optional<QUuid> entryId; // the history's entry
    QString servicePostId;        // the service's id; empty for an entry that has none
    std::optional<QUuid> customerId;
    QString customerName;         // as the entry or the profile names it; empty: the account's own
    QString profileKey;           // the profile the service holds it under (to move it)
    QDateTime when;               // UTC: planned time, else when it was sent
    QString text;
    QList<std::pair<Channel, State>> channels;
    QString firstMedium;          // a local file or an address; empty: none
    Source source = Source::history;

    // Still planned, and known to the service by its id: the only posts that can move.
    [[nodiscard]] bool movable() const;
    // "geplant", "gesendet", "fehlgeschlagen", "unterbrochen".
    [[nodiscard]] static QString stateName(State state);
    // The whole post's state: failed or interrupted when any channel is, else planned when any is,
    // else sent.
    [[nodiscard]] State state() const;

    friend bool operator==(const CalendarPost &, const CalendarPost &) = default;
};

} // namespace lumen
