#pragma once

#include "CalendarCard.h"
#include "CustomerColors.h"
#include "model/CalendarPost.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace lumen {

class CardThumbnails;

// What the week and the month view share: the posts of the shown days as cards, the keyboard and
// mouse ways to move a planned post, open a post or start a new one in an empty slot. The view moves
// nothing itself: it says what it would send (`moveRequested`), shows the post as waiting until
// `moveFinished`, and only a post that arrives at its new time in `setPosts` changes place.
class CalendarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int snapMinutes = 15;

    CalendarView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent = nullptr);

    // The first shown day and how many days are shown.
    void setDays(QDate first, int count);
    [[nodiscard]] QDate firstDay() const { return m_first; }
    [[nodiscard]] int dayCount() const { return m_count; }
    void setColors(const CustomerColors &colors);
    void setPosts(const QList<CalendarPost> &posts);
    [[nodiscard]] const QList<CalendarPost> &posts() const { return m_posts; }

    // The cards shown, in time order (the order Tab and the arrow keys follow).
    [[nodiscard]] QList<CalendarCard *> cards() const;
    [[nodiscard]] CalendarCard *cardFor(const CalendarPost &post) const;

    // The empty slot chosen for a new post (local time), shown while the view has the focus.
    [[nodiscard]] QDateTime slot() const { return m_slot; }
    void setSlot(const QDateTime &local);

    // Asks for the post to move to `whenUtc`: it waits until moveFinished().
    void requestMove(const CalendarPost &post, const QDateTime &whenUtc);
    // The post's move is over, whatever the answer: it stops waiting.
    void moveFinished(const CalendarPost &post);
    // Starts moving a card with the keyboard as if Alt and an arrow were pressed: `days` and
    // `minutes` are added to where it is shown.
    void nudge(CalendarCard *card, int days, int minutes);

    [[nodiscard]] static QString identity(const CalendarPost &post);

Q_SIGNALS:
    void moveRequested(const lumen::CalendarPost &post, const QDateTime &whenUtc);
    void moveDialogRequested(const lumen::CalendarPost &post);
    void openRequested(const lumen::CalendarPost &post);
    void newPostRequested(const QDateTime &whenUtc);
    void cardFocused(QWidget *card);
    // A card being moved went beyond the shown days: the page shows the ones holding `day`.
    void followRequested(QDate day);

protected:
    // The indexes into posts() that get a card, by the shown time.
    [[nodiscard]] virtual QList<int> shownPosts() const = 0;
    virtual void placeCards() = 0;
    // The local moment under a point of the view; invalid where there is none.
    [[nodiscard]] virtual QDateTime slotAt(const QPoint &point) const = 0;
    // Where the slot cursor goes with an arrow key.
    [[nodiscard]] virtual QDateTime stepSlot(const QDateTime &slot, int key) const = 0;
    // Whether a card can be dragged to another time here.
    [[nodiscard]] virtual bool dragsCards() const { return false; }
    [[nodiscard]] virtual CalendarCard::Size cardSize() const;

    [[nodiscard]] QDateTime now() const { return m_clock(); }
    [[nodiscard]] QDateTime shownWhen(int index) const;
    // Which of the shown days holds a moment, by their local midnights; -1 for none.
    [[nodiscard]] int dayOf(const QDateTime &whenUtc) const;
    [[nodiscard]] const QHash<QString, CalendarCard *> &shownCards() const { return m_cards; }
    // Lays the cards out again, after a change of size or of which posts are shown.
    void rebuild();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void cardMenu(CalendarCard *card, const QPoint &globalPos);
    void slotMenu(const QDateTime &slot, const QPoint &globalPos);
    void confirmPending(CalendarCard *card);
    void setPending(const QString &identity, std::optional<QDateTime> whenUtc);
    void focusNeighbour(CalendarCard *from, int step);
    void follow(const QString &identity, const QDateTime &whenUtc);

    CardThumbnails &m_thumbnails;
    std::function<QDateTime()> m_clock;
    CustomerColors m_colors;
    QDate m_first;
    int m_count = 7;
    QList<qint64> m_dayStarts; // the shown days' local midnights and the end of the last, in UTC
    QList<CalendarPost> m_posts;
    QHash<QString, CalendarCard *> m_cards; // by identity, the shown ones
    QList<CalendarCard *> m_spare;
    QList<CalendarCard *> m_order;
    QHash<QString, QDateTime> m_pending;
    // The posts being moved, carried into other weeks while the keyboard takes them there.
    QHash<QString, CalendarPost> m_carried;
    QSet<QString> m_waiting;
    QDateTime m_slot;

    struct Drag
    {
        QPointer<CalendarCard> card;
        QPoint pressed; // in the view
        QPoint grip;    // in the card
        bool started = false;
    };
    Drag m_drag;
};

} // namespace lumen
