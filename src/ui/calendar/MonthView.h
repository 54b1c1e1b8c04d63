#pragma once

#include "CalendarView.h"

namespace lumen {

// The month: its weeks as rows from Monday, each with its week number, and in each day the first
// posts of that day as small cards; what does not fit is counted ("+3 weitere"). Days of the
// neighbouring months are dimmed, today's number is marked.
class MonthView final : public CalendarView
{
    Q_OBJECT

public:
    static constexpr int weekColumn = 30; // the week numbers
    static constexpr int namesRow = 20;   // the weekdays' names
    static constexpr int dayLabel = 20;   // a day's number
    static constexpr int cardHeight = 17;
    static constexpr int cardGap = 2;

    MonthView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent = nullptr);

    // Shows `month`'s grid: the weeks from the Monday on or before its first day.
    void setMonth(QDate month);
    [[nodiscard]] QDate month() const { return m_month; }
    [[nodiscard]] QRect dayCell(int index) const;
    // How many posts of a day are not shown as cards.
    [[nodiscard]] int hiddenOn(QDate day) const { return m_hidden.value(day); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    [[nodiscard]] QList<int> shownPosts() const override;
    void placeCards() override;
    [[nodiscard]] QDateTime slotAt(const QPoint &point) const override;
    [[nodiscard]] QDateTime stepSlot(const QDateTime &slot, int key) const override;
    [[nodiscard]] CalendarCard::Size cardSize() const override { return CalendarCard::Size::compact; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int weeks() const { return qMax(1, dayCount() / 7); }
    [[nodiscard]] int cardsPerDay() const;

    QDate m_month;
    mutable QHash<QDate, int> m_hidden;
};

} // namespace lumen
