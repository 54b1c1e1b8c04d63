#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

namespace lumen {

class MainWindow;
class PublishStore;

// Brings the window to the front for the desktop or a second start, and opens the file they hand
// over. A file arriving while a sheet is open or a post is being sent waits until the window is
// free again, so a confirmed post never changes its medium underneath the user.
class FileOpener final : public QObject
{
    Q_OBJECT

public:
    FileOpener(PublishStore &store, MainWindow &window);

    // Opens the usable files of `files` as the post's media (possibly later, see above) and puts what
    // is not opened in the status line.
    void open(const QList<QUrl> &files);
    // Raises the window, then opens `files`.
    void activate(const QList<QUrl> &files, const QString &activationToken);

private:
    [[nodiscard]] bool windowIsFree() const;
    void openWaitingFile();

    PublishStore &m_store;
    MainWindow &m_window;
    QList<QUrl> m_waiting;
};

} // namespace lumen
