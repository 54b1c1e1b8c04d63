#include "MainWindow.h"

#include "AppMenu.h"
#include "MainView.h"
#include "app/PublishStore.h"
#include "ui/calendar/CalendarPage.h"
#include "ui/calendar/CalendarView.h"
#include "ui/motion/Artwork.h"
#include "ui/publish/LauncherProgress.h"
#include "ui/publish/RunNotification.h"
#include "ui/sheets/SheetHost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QStackedWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen {

MainWindow::MainWindow(PublishStore &store, QWidget *parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_sheets(nullptr)
    , m_view(nullptr)
    , m_pages(new QStackedWidget)
{
    setWindowTitle(u"Lumen Publish"_s);
    setWindowIcon(Artwork::applicationIcon());
    setMinimumSize(520, 640);
    resize(560, 900);
    // The host covers the whole window, menu bar included, so nothing underneath takes the mouse.
    m_sheets = new SheetHost(this);
    m_view = new MainView(store, *m_sheets);
    m_pages->addWidget(m_view);
    setCentralWidget(m_pages);
    AppMenu::install(*this, store, [this] { showCalendar(); });
    // The run's progress on the desktop's dock, and a notification when it ends out of sight.
    new LauncherProgress(store, QDBusConnection::sessionBus(), this);
    new RunNotification(store, this, QDBusConnection::sessionBus(), this);
}

void MainWindow::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new CalendarPage(m_store, *m_sheets, *m_view->sheetPresenter());
        connect(m_calendar, &CalendarPage::closed, this, &MainWindow::closeCalendar);
        m_pages->addWidget(m_calendar);
    }
    m_pages->setCurrentWidget(m_calendar);
    m_calendar->currentView()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeCalendar()
{
    if (!m_calendar)
        return;
    // Its feed asks nothing more once it is gone.
    CalendarPage *page = m_calendar;
    m_calendar = nullptr;
    m_pages->setCurrentWidget(m_view);
    m_pages->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Quitting is never delayed or cancelled; open sheets are simply ended.
    m_view->dismissSheets();
    event->accept();
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (m_quitAfterFirstPaint && event->type() == QEvent::UpdateRequest) {
        m_quitAfterFirstPaint = false;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return handled;
}

} // namespace lumen
