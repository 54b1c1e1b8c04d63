#pragma once

#include "platform/SystemDesktop.h"

#include <QPointer>
#include <QWidget>

#include <QFileDialog>

namespace lumen {

// The real desktop with what needs widgets: the file panel (a window-modal QFileDialog over the main
// window) and the application's beep as the last resort for the error sound.
class WidgetDesktop final : public SystemDesktop
{
public:
    WidgetDesktop();

    // The window the panels belong to; set once the main window exists.
    void setWindow(QWidget *window) { m_window = window; }

    QCoro::Task<std::optional<QString>> chooseFile(OpenPanel panel) override;
    QCoro::Task<QStringList> chooseFiles(OpenPanel panel) override;
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString proposedName, QString filterName,
                                                           QStringList patterns) override;

private:
    // Shows the dialog window-modal with open() and waits for its answer without a nested event loop.
    QCoro::Task<std::optional<QString>> run(QFileDialog *dialog);
    QCoro::Task<QStringList> runForAll(QFileDialog *dialog);
    [[nodiscard]] QFileDialog *openDialog(const OpenPanel &panel, QFileDialog::FileMode mode);

    QPointer<QWidget> m_window;
};

} // namespace lumen
