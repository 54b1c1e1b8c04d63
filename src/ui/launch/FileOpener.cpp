#include "FileOpener.h"

#include "FileArguments.h"
#include "app/PublishStore.h"
#include "ui/sheets/SheetHost.h"
#include "ui/window/MainWindow.h"

namespace lumen {

FileOpener::FileOpener(PublishStore &store, MainWindow &window)
    : m_store(store), m_window(window)
{
    connect(&store, &PublishStore::changed, this, &FileOpener::openWaitingFile);
    connect(window.sheets(), &SheetHost::currentChanged, this, &FileOpener::openWaitingFile);
}

void FileOpener::open(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return;
    const FileArguments chosen = FileArguments::choose(files);
    if (chosen.files.isEmpty()) {
        m_store.report(chosen.problems.join(u' '), PublishStore::StatusKind::error);
        return;
    }
    // The newest request wins, as a newer drop would.
    m_waiting = chosen.files;
    openWaitingFile();
}

void FileOpener::activate(const QList<QUrl> &files, const QString &activationToken)
{
    // Qt's Wayland window takes the desktop's token from the environment when it asks to be
    // activated; without one the compositor may only mark the window as wanting attention.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    open(files);
}

bool FileOpener::windowIsFree() const
{
    return !m_window.sheets()->isShowingSheet() && !m_store.busy();
}

void FileOpener::openWaitingFile()
{
    if (m_waiting.isEmpty() || !windowIsFree())
        return;
    const QList<QUrl> files = std::exchange(m_waiting, {});
    m_store.load(files);
}

} // namespace lumen
