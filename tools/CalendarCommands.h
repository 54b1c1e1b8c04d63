#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace lumen {
struct CalendarPost;
}

namespace lumen::tool {

// A day of the command line, YYYY-MM-DD; `option` names it in the sentence when it is none.
[[nodiscard]] QDate dayOption(const QString &text, const QString &option);
// A time of the command line in ISO 8601, local when it names no zone; a UsageError when it is none.
[[nodiscard]] QDateTime timeOption(const QString &text, const QString &option);

// The calendar's post as one JSON line: its local and UTC time, customer, each channel's state
// ("planned", "sent", "failed", "interrupted"), text, source ("history", "service", "both"), the history
// entry's id (null without one) and the service's id (empty without one).
[[nodiscard]] QJsonObject calendarLine(const CalendarPost &post);

struct CalendarCall
{
    QDate from;       // local, from its midnight
    QDate to;         // local, up to its midnight (not included)
    QString customer; // empty: every customer and the account's own
    QUrl apiRoot;     // empty: the address the window uses
};

// Prints the calendar's posts of the span as JSON lines, ordered by time, as the window's calendar
// merges them: the history's entries (read beside a running window) and, when LUMEN_API_KEY is set,
// the service's posts of the account and of each customer's profile (of --customer's only). Returns
// the sentence for stderr when the service was not asked (no key) or could not be; the local posts
// are printed anyway.
[[nodiscard]] QCoro::Task<QString> printCalendar(QNetworkAccessManager &network, CalendarCall call);

// Moves a planned post, named by its history entry's id or the service's id, to `when` as the
// window's calendar moves it: the service first, then the history entry. Returns {"moved": true,
// "utc": …}; throws a PublishError with the sentence why not (refused by the service, a past time,
// a post no longer planned, an id the calendar does not know).
[[nodiscard]] QCoro::Task<QJsonObject> movePost(QNetworkAccessManager &network, QString id, QDateTime when,
                                                QUrl apiRoot);

} // namespace lumen::tool
