#include "CalendarDays.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumen::CalendarDays {

QDate mondayOf(QDate day)
{
    return day.addDays(1 - day.dayOfWeek());
}

QDate monthGridStart(QDate month)
{
    return mondayOf(QDate(month.year(), month.month(), 1));
}

int monthGridWeeks(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    return int(mondayOf(first).daysTo(mondayOf(last)) / 7) + 1;
}

QDateTime utcAt(QDate day, QTime time)
{
    // A wall-clock time skipped by the change to summer time moves on to the next valid one.
    return QDateTime(day, time, Qt::LocalTime).toUTC();
}

std::pair<QDateTime, QDateTime> utcSpan(QDate first, QDate end)
{
    return {utcAt(first, QTime(0, 0)), utcAt(end, QTime(0, 0))};
}

QString monthName(int month)
{
    static const QStringList names{u"Januar"_s, u"Februar"_s, u"März"_s,     u"April"_s,   u"Mai"_s,      u"Juni"_s,
                                   u"Juli"_s,   u"August"_s,  u"September"_s, u"Oktober"_s, u"November"_s, u"Dezember"_s};
    return names.value(month - 1);
}

QString weekTitle(QDate monday)
{
    const QDate sunday = monday.addDays(6);
    const QString days =
        monday.year() != sunday.year()
            // Two years and two month names do not fit beside the buttons of a narrow window.
            ? monday.toString(u"d.M.yyyy"_s) + u" – "_s + sunday.toString(u"d.M.yyyy"_s)
        : monday.month() != sunday.month()
            ? u"%1. %2 – %3. %4 %5"_s.arg(monday.day()).arg(monthName(monday.month())).arg(sunday.day())
                  .arg(monthName(sunday.month())).arg(sunday.year())
            : u"%1.–%2. %3 %4"_s.arg(monday.day()).arg(sunday.day()).arg(monthName(sunday.month())).arg(sunday.year());
    return u"KW %1 · "_s.arg(monday.weekNumber()) + days;
}

QString monthTitle(QDate month)
{
    return monthName(month.month()) + u' ' + QString::number(month.year());
}

QString weekdayShort(QDate day)
{
    static const QStringList names{u"Mo"_s, u"Di"_s, u"Mi"_s, u"Do"_s, u"Fr"_s, u"Sa"_s, u"So"_s};
    return names.value(day.dayOfWeek() - 1);
}

QString dayAndTime(const QDateTime &utc)
{
    const QDateTime local = utc.toLocalTime();
    return weekdayShort(local.date()) + u' ' + local.time().toString(u"HH:mm"_s);
}

QString customerLabel(const CalendarPost &post)
{
    return post.customerName.isEmpty() ? u"Eigenes Konto"_s : post.customerName;
}

QString accessibleName(const CalendarPost &post)
{
    QStringList channels;
    for (const auto &[channel, state] : post.channels)
        channels.append(displayName(channel));
    return customerLabel(post) + u", "_s + dayAndTime(post.when) + u", "_s + CalendarPost::stateName(post.state()) +
           u": "_s + channels.join(u", "_s);
}

} // namespace lumen::CalendarDays
