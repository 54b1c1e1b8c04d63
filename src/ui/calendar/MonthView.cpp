#include "MonthView.h"

#include "CalendarCard.h"
#include "CalendarDays.h"
#include "ui/theme/Theme.h"

#include <QPainter>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace lumen {

MonthView::MonthView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent)
    : CalendarView(thumbnails, std::move(clock), parent)
{
    setAccessibleName(u"Monat"_s);
}

void MonthView::setMonth(QDate month)
{
    m_month = QDate(month.year(), month.month(), 1);
    setDays(CalendarDays::monthGridStart(m_month), CalendarDays::monthGridWeeks(m_month) * 7);
    update();
}

QSize MonthView::sizeHint() const
{
    return {weekColumn + 7 * 70, namesRow + 6 * 90};
}

QSize MonthView::minimumSizeHint() const
{
    return {weekColumn + 7 * 40, namesRow + 4 * 50};
}

QRect MonthView::dayCell(int index) const
{
    const int row = index / 7;
    const int column = index % 7;
    const int available = qMax(0, width() - weekColumn);
    const int tall = qMax(0, height() - namesRow);
    const int left = weekColumn + available * column / 7;
    const int right = weekColumn + available * (column + 1) / 7;
    const int top = namesRow + tall * row / weeks();
    const int bottom = namesRow + tall * (row + 1) / weeks();
    return {left, top, right - left, bottom - top};
}

int MonthView::cardsPerDay() const
{
    const int room = dayCell(0).height() - dayLabel - 2;
    return qMax(0, room / (cardHeight + cardGap));
}

QList<int> MonthView::shownPosts() const
{
    // Each day its first posts while they fit; one line less when the rest must be counted.
    m_hidden.clear();
    QHash<QDate, QList<int>> byDay;
    for (int i = 0; i < posts().size(); ++i) {
        if (const int day = dayOf(shownWhen(i)); day >= 0)
            byDay[firstDay().addDays(day)].append(i);
    }
    const int fit = cardsPerDay();
    QList<int> shown;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        const QList<int> &day = it.value();
        const int take = int(day.size()) <= fit ? int(day.size()) : qMax(0, fit - 1);
        shown.append(day.mid(0, take));
        if (day.size() > take)
            m_hidden.insert(it.key(), int(day.size()) - take);
    }
    return shown;
}

void MonthView::placeCards()
{
    QHash<int, int> placed;
    for (CalendarCard *card : cards()) {
        const int index = dayOf(card->shownWhen());
        if (index < 0)
            continue;
        const QRect cell = dayCell(index);
        const int row = placed[index]++;
        card->setGeometry(cell.left() + 2, cell.top() + dayLabel + row * (cardHeight + cardGap), cell.width() - 4,
                          cardHeight);
    }
}

void MonthView::resizeEvent(QResizeEvent *event)
{
    CalendarView::resizeEvent(event);
    // How many cards fit a day depends on the height.
    if (event->oldSize().height() != event->size().height())
        rebuild();
    else
        placeCards();
}

QDateTime MonthView::slotAt(const QPoint &point) const
{
    if (point.x() < weekColumn || point.y() < namesRow)
        return {};
    for (int i = 0; i < dayCount(); ++i) {
        if (dayCell(i).contains(point))
            return QDateTime(firstDay().addDays(i), slot().isValid() ? slot().time() : QTime(10, 0), Qt::LocalTime);
    }
    return {};
}

QDateTime MonthView::stepSlot(const QDateTime &slot, int key) const
{
    const int days = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : key == Qt::Key_Up ? -7 : key == Qt::Key_Down ? 7 : 0;
    const QDateTime next = slot.addDays(days);
    if (next.date() < firstDay() || next.date() >= firstDay().addDays(dayCount()))
        return slot;
    return next;
}

void MonthView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QDate today = now().toLocalTime().date();
    painter.setFont(Theme::font(10));
    painter.setPen(T::grey);
    painter.drawText(QRect(0, 0, weekColumn, namesRow), Qt::AlignCenter, u"KW"_s);
    for (int column = 0; column < 7; ++column) {
        const QRect cell = dayCell(column);
        painter.drawText(QRect(cell.left(), 0, cell.width(), namesRow), Qt::AlignCenter,
                         CalendarDays::weekdayShort(firstDay().addDays(column)));
    }
    const QFont numberFont = Theme::font(11, QFont::DemiBold);
    const QFont moreFont = Theme::font(9);
    for (int i = 0; i < dayCount(); ++i) {
        const QDate day = firstDay().addDays(i);
        const QRect cell = dayCell(i);
        const bool inMonth = day.month() == m_month.month();
        if (!inMonth)
            painter.fillRect(cell, Theme::withOpacity(Qt::black, 0.18));
        else if (day == today)
            painter.fillRect(cell, Theme::withOpacity(T::purple, 0.08));
        painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), T::line);
        painter.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), T::line);
        const QRectF number(cell.left() + 3, cell.top() + 2, 22, 16);
        if (day == today) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(T::purple);
            painter.drawRoundedRect(number, 8, 8);
        }
        painter.setFont(numberFont);
        painter.setPen(day == today ? T::text : inMonth ? T::text : T::dim);
        painter.drawText(number, Qt::AlignCenter, QString::number(day.day()));
        if (const int hidden = m_hidden.value(day); hidden > 0) {
            painter.setFont(moreFont);
            painter.setPen(T::grey);
            const int row = cardsPerDay() - 1;
            painter.drawText(QRect(cell.left() + 5, cell.top() + dayLabel + row * (cardHeight + cardGap), cell.width() - 8,
                                   cardHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, u"+%1 weitere"_s.arg(hidden));
        }
        if (i % 7 == 0) {
            painter.setFont(Theme::font(9));
            painter.setPen(T::grey);
            painter.drawText(QRect(0, cell.top() + 4, weekColumn, 14), Qt::AlignCenter, QString::number(day.weekNumber()));
        }
    }
    if (hasFocus() && slot().isValid()) {
        const qint64 index = firstDay().daysTo(slot().date());
        if (index >= 0 && index < dayCount()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(T::lavender, 1.5));
            painter.drawRoundedRect(QRectF(dayCell(int(index))).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
        }
    }
}

} // namespace lumen
