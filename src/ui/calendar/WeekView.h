#pragma once

#include "CalendarView.h"

namespace lumen {

// The week: seven local days from Monday side by side, the hours as rows, each post a card at its
// local time; posts whose cards would overlap share the column. Cards can be dragged to another day
// and time (snapped to a quarter of an hour). The days' header is a widget of its own, for the page
// to keep in sight above the scrolling hours.
class WeekView final : public CalendarView
{
    Q_OBJECT

public:
    static constexpr int gutter = 44;     // the hours' labels
    static constexpr int hourHeight = 44;
    static constexpr int cardHeight = 40;

    WeekView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *header() const { return m_header; }
    // The y of a local time of day in the view.
    [[nodiscard]] static int yOf(QTime time);
    [[nodiscard]] QRect dayColumn(int day) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    [[nodiscard]] QList<int> shownPosts() const override;
    void placeCards() override;
    [[nodiscard]] QDateTime slotAt(const QPoint &point) const override;
    [[nodiscard]] QDateTime stepSlot(const QDateTime &slot, int key) const override;
    [[nodiscard]] bool dragsCards() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_header;
};

} // namespace lumen
