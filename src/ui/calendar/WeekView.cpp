#include "WeekView.h"

#include "CalendarCard.h"
#include "CalendarDays.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The days' names and dates over the columns, today's in the accent.
class WeekHeader final : public QWidget
{
public:
    explicit WeekHeader(WeekView *view)
        : m_view(view)
    {
        setFixedHeight(34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QDate viewToday = m_today ? m_today() : QDate::currentDate();
        for (int day = 0; day < m_view->dayCount(); ++day) {
            const QDate date = m_view->firstDay().addDays(day);
            const QRect column = m_view->dayColumn(day);
            const QRectF cell(column.left(), 0, column.width(), height());
            const bool isToday = date == viewToday;
            painter.setFont(Theme::font(10));
            painter.setPen(isToday ? T::lavender : T::grey);
            painter.drawText(cell.adjusted(0, 2, 0, -18), Qt::AlignHCenter | Qt::AlignBottom,
                             CalendarDays::weekdayShort(date));
            const QString number = QString::number(date.day());
            painter.setFont(Theme::font(12, QFont::DemiBold));
            const QRectF numberBox(cell.center().x() - 11, 15, 22, 18);
            if (isToday) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(T::purple);
                painter.drawRoundedRect(numberBox, 9, 9);
            }
            painter.setPen(T::text);
            painter.drawText(numberBox, Qt::AlignCenter, number);
        }
        painter.setPen(T::line);
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

public:
    std::function<QDate()> m_today;

private:
    WeekView *m_view;
};

} // namespace

WeekView::WeekView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent)
    : CalendarView(thumbnails, clock, parent)
    , m_header(nullptr)
{
    auto *header = new WeekHeader(this);
    header->m_today = [clock] { return clock().toLocalTime().date(); };
    m_header = header;
    setAccessibleName(u"Woche"_s);
}

QSize WeekView::sizeHint() const
{
    return {gutter + 7 * 64, 24 * hourHeight + 1};
}

QSize WeekView::minimumSizeHint() const
{
    return {gutter + 7 * 40, 24 * hourHeight + 1};
}

int WeekView::yOf(QTime time)
{
    return (time.hour() * 60 + time.minute()) * hourHeight / 60;
}

QRect WeekView::dayColumn(int day) const
{
    const int columns = qMax(1, dayCount());
    const int available = qMax(0, width() - gutter);
    const int left = gutter + available * day / columns;
    const int right = gutter + available * (day + 1) / columns;
    return {left, 0, right - left, height()};
}

QList<int> WeekView::shownPosts() const
{
    QList<int> shown;
    for (int i = 0; i < posts().size(); ++i) {
        if (dayOf(shownWhen(i)) >= 0)
            shown.append(i);
    }
    return shown;
}

void WeekView::placeCards()
{
    // Per day, cards whose boxes overlap form a group sharing the column in lanes.
    QList<QList<CalendarCard *>> days(dayCount());
    for (CalendarCard *card : cards()) {
        if (const int day = dayOf(card->shownWhen()); day >= 0)
            days[day].append(card);
    }
    for (int day = 0; day < dayCount(); ++day) {
        const QRect column = dayColumn(day).adjusted(2, 0, -2, 0);
        const QList<CalendarCard *> &list = days.at(day);
        int start = 0;
        while (start < list.size()) {
            // One group: as long as the next card starts before the group's lowest bottom.
            int bottom = yOf(list.at(start)->shownLocal().time()) + cardHeight;
            int end = start + 1;
            while (end < list.size() && yOf(list.at(end)->shownLocal().time()) < bottom) {
                bottom = qMax(bottom, yOf(list.at(end)->shownLocal().time()) + cardHeight);
                ++end;
            }
            QList<int> laneBottoms;
            QList<int> lanes;
            for (int i = start; i < end; ++i) {
                const int top = yOf(list.at(i)->shownLocal().time());
                int lane = 0;
                while (lane < laneBottoms.size() && laneBottoms.at(lane) > top)
                    ++lane;
                if (lane == laneBottoms.size())
                    laneBottoms.append(0);
                laneBottoms[lane] = top + cardHeight;
                lanes.append(lane);
            }
            const int count = int(laneBottoms.size());
            for (int i = start; i < end; ++i) {
                const int lane = lanes.at(i - start);
                const int left = column.left() + column.width() * lane / count;
                const int right = column.left() + column.width() * (lane + 1) / count;
                const int top = yOf(list.at(i)->shownLocal().time());
                list.at(i)->setGeometry(left, qMin(top, height() - cardHeight), qMax(8, right - left - 1), cardHeight - 1);
            }
            start = end;
        }
    }
}

QDateTime WeekView::slotAt(const QPoint &point) const
{
    if (point.x() < gutter || dayCount() == 0)
        return {};
    int day = 0;
    while (day < dayCount() - 1 && point.x() >= dayColumn(day + 1).left())
        ++day;
    const int minutes = qBound(0, point.y() * 60 / hourHeight, 24 * 60 - snapMinutes);
    const int snapped = minutes / snapMinutes * snapMinutes;
    return QDateTime(firstDay().addDays(day), QTime(snapped / 60, snapped % 60), Qt::LocalTime);
}

QDateTime WeekView::stepSlot(const QDateTime &slot, int key) const
{
    QDateTime next = slot;
    switch (key) {
    case Qt::Key_Left:
        next = slot.addDays(-1);
        break;
    case Qt::Key_Right:
        next = slot.addDays(1);
        break;
    case Qt::Key_Up:
        next = slot.addSecs(-30 * 60);
        break;
    case Qt::Key_Down:
        next = slot.addSecs(30 * 60);
        break;
    default:
        break;
    }
    if (next.date() < firstDay() || next.date() >= firstDay().addDays(dayCount()))
        return slot;
    return next;
}

void WeekView::resizeEvent(QResizeEvent *event)
{
    CalendarView::resizeEvent(event);
    placeCards();
    m_header->update();
}

void WeekView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QDateTime localNow = now().toLocalTime();
    for (int day = 0; day < dayCount(); ++day) {
        const QRect column = dayColumn(day);
        if (firstDay().addDays(day) == localNow.date())
            painter.fillRect(column, Theme::withOpacity(T::purple, 0.08));
        else if (day >= 5)
            painter.fillRect(column, Theme::withOpacity(Qt::white, 0.015));
        painter.fillRect(QRect(column.left(), 0, 1, height()), T::line);
    }
    painter.setFont(Theme::font(9));
    for (int hour = 0; hour < 24; ++hour) {
        const int y = hour * hourHeight;
        if (y > dirty.bottom() || y + hourHeight < dirty.top())
            continue;
        painter.fillRect(QRect(gutter, y, width() - gutter, 1), T::line);
        painter.setPen(T::grey);
        if (hour > 0)
            painter.drawText(QRect(0, y - 7, gutter - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                             u"%1:00"_s.arg(hour, 2, 10, QLatin1Char('0')));
    }
    // The present moment as a line across today.
    if (const qint64 day = firstDay().daysTo(localNow.date()); day >= 0 && day < dayCount()) {
        const QRect column = dayColumn(int(day));
        const int y = yOf(localNow.time());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(T::error);
        painter.drawEllipse(QPointF(column.left() + 1, y + 0.5), 3.5, 3.5);
        painter.fillRect(QRect(column.left(), y, column.width(), 2), T::error);
    }
    // The slot a new post would go to, while the view has the keyboard.
    if (hasFocus() && slot().isValid()) {
        const qint64 day = firstDay().daysTo(slot().date());
        if (day >= 0 && day < dayCount()) {
            const QRect column = dayColumn(int(day));
            const QRectF box(column.left() + 2, yOf(slot().time()), column.width() - 4, hourHeight / 2);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Theme::withOpacity(T::purple, 0.25));
            painter.setPen(QPen(T::lavender, 1.5));
            painter.drawRoundedRect(box, 4, 4);
        }
    }
}

} // namespace lumen
