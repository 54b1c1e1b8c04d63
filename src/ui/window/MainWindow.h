#pragma once

#include <QMainWindow>

class QStackedWidget;

namespace lumen {

class CalendarPage;
class MainView;
class PublishStore;
class SheetHost;

// The application's one window: the menu bar and the main view, 560 × 900 by default and never
// smaller than 520 × 640. Closing it ends open sheets and quits.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] MainView *mainView() const { return m_view; }
    [[nodiscard]] SheetHost *sheets() const { return m_sheets; }

    // The calendar in place of the composer, until it is closed; made anew each time it opens.
    void showCalendar();
    void closeCalendar();
    [[nodiscard]] CalendarPage *calendar() const { return m_calendar; }

    // For benchmarks: quit once the first frame is painted.
    void quitAfterFirstPaint() { m_quitAfterFirstPaint = true; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    PublishStore &m_store;
    SheetHost *m_sheets;
    MainView *m_view;
    QStackedWidget *m_pages;
    CalendarPage *m_calendar = nullptr;
    bool m_quitAfterFirstPaint = false;
};

} // namespace lumen
