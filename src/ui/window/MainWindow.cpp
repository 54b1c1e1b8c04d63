#include "MainWindow.h"

#include "AppMenu.h"
#include "MainView.h"
#include "app/PublishStore.h"
#include "ui/motion/Artwork.h"
#include "ui/publish/LauncherProgress.h"
#include "ui/publish/RunNotification.h"
#include "ui/sheets/SheetHost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen {

MainWindow::MainWindow(PublishStore &store, QWidget *parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_sheets(nullptr)
    , m_view(nullptr)
{
    setWindowTitle(u"Lumen Publish"_s);
    setWindowIcon(Artwork::applicationIcon());
    setMinimumSize(520, 640);
    resize(560, 900);
    // The host covers the whole window, menu bar included, so nothing underneath takes the mouse.
    m_sheets = new SheetHost(this);
    m_view = new MainView(store, *m_sheets);
    setCentralWidget(m_view);
    AppMenu::install(*this, store);
    // The run's progress on the desktop's dock, and a notification when it ends out of sight.
    new LauncherProgress(store, QDBusConnection::sessionBus(), this);
    new RunNotification(store, this, QDBusConnection::sessionBus(), this);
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
