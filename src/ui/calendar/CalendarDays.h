#pragma once

#include "model/CalendarPost.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>

namespace lumen {

// The calendar's days in German use: weeks start on Monday and are counted as ISO weeks; the shown
// days are local days, and the span asked of the feed is those days' local midnights in UTC, so a
// week of the change to or from summer time is 167 or 169 hours long and every post lands at its
// local hour.
namespace CalendarDays {

[[nodiscard]] QDate mondayOf(QDate day);
// The first Monday of the month view's grid of `month` (the Monday on or before its first day) and
// how many weeks the grid has (4 to 6).
[[nodiscard]] QDate monthGridStart(QDate month);
[[nodiscard]] int monthGridWeeks(QDate month);
// [local midnight of `first`, local midnight of `end`) in UTC.
[[nodiscard]] std::pair<QDateTime, QDateTime> utcSpan(QDate first, QDate end);
// A local wall-clock moment as UTC.
[[nodiscard]] QDateTime utcAt(QDate day, QTime time);

// "KW 51 · 14.–20. Dezember 2026", "KW 31 · 27. Juli – 2. August 2026",
// "KW 53 · 28.12.2026 – 3.1.2027".
[[nodiscard]] QString weekTitle(QDate monday);
// "Dezember 2026".
[[nodiscard]] QString monthTitle(QDate month);
[[nodiscard]] QString monthName(int month);
// "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So".
[[nodiscard]] QString weekdayShort(QDate day);
// "Do 18:00": the local weekday and time of a UTC moment.
[[nodiscard]] QString dayAndTime(const QDateTime &utc);

// What a screen reader says of a post: "Café Nord, Do 18:00, geplant: Instagram, Facebook".
[[nodiscard]] QString accessibleName(const CalendarPost &post);
// The customer's name, or the account's own words for a post of no customer.
[[nodiscard]] QString customerLabel(const CalendarPost &post);

} // namespace CalendarDays
} // namespace lumen
