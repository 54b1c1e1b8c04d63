#pragma once

#include "model/CalendarPost.h"

#include <QDate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace lumen {

class CalendarFeed;
class CalendarView;
class CardThumbnails;
class MonthView;
class PublishStore;
class Seg;
class SheetHost;
class SheetPresenter;
class WeekView;
class WrappingLabel;

// "Kalender": the planned and sent posts of a week or a month inside the window, for all customers or
// one. It owns the feed of its span and is what the views' wishes go through: a move goes to the
// feed and its answer to the status line, an opened post to the history's details, a new post in an
// empty slot to the composer. Escape or "Schließen" closes it (`closed`).
class CalendarPage final : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { week, month };

    CalendarPage(PublishStore &store, SheetHost &sheets, SheetPresenter &presenter, QWidget *parent = nullptr);
    ~CalendarPage() override;

    void setMode(Mode mode);
    [[nodiscard]] Mode mode() const { return m_mode; }
    // Shows the week or month holding `day`.
    void showDay(QDate day);
    [[nodiscard]] QDate shownDay() const { return m_day; }
    void today();
    void step(int direction);
    // Nothing: every customer.
    void setCustomer(std::optional<QUuid> customer);

    [[nodiscard]] CalendarFeed &feed() const { return *m_feed; }
    [[nodiscard]] WeekView *weekView() const { return m_week; }
    [[nodiscard]] MonthView *monthView() const { return m_month; }
    [[nodiscard]] CalendarView *currentView() const;
    [[nodiscard]] QLabel *title() const { return m_title; }
    [[nodiscard]] QComboBox *customers() const { return m_customers; }
    [[nodiscard]] Seg *modeSwitch() const { return m_modeSwitch; }
    [[nodiscard]] QString note() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QScrollArea *weekScroll() const { return m_weekScroll; }

    // Opens the post's history entry in the history's details.
    void openPost(const CalendarPost &post);
    // Closes the calendar and starts a post planned at `whenUtc` for the chosen customer.
    void newPostAt(const QDateTime &whenUtc);
    void showMoveSheet(const CalendarPost &post);

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> move(CalendarPost post, QDateTime whenUtc);
    void showPosts();
    void fillCustomers();
    void updateNote();
    void setStatus(const QString &text, bool refusal);

    PublishStore &m_store;
    SheetHost &m_sheets;
    SheetPresenter &m_presenter;
    CalendarFeed *m_feed;
    CardThumbnails *m_thumbnails;
    Mode m_mode = Mode::week;
    QDate m_day;
    std::optional<QUuid> m_customer;
    QLabel *m_title;
    Seg *m_modeSwitch;
    QComboBox *m_customers;
    QStackedWidget *m_views;
    WeekView *m_week;
    QScrollArea *m_weekScroll;
    MonthView *m_month;
    WrappingLabel *m_note;
    WrappingLabel *m_status;
    bool m_scrolledOnce = false;
};

} // namespace lumen
