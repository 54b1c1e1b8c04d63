#pragma once

#include "platform/SystemDesktop.h"

#include <QPointer>
#include <QWidget>

namespace lumen {

// The real desktop with what needs widgets: the file panel (a window-modal QFileDialog over the main
// window) and the application's beep as the last resort for the error sound.
class WidgetDesktop final : public SystemDesktop
{
public:
    WidgetDesktop();

    // The window the panels belong to; set once the main window exists.
    void setWindow(QWidget *window) { m_window = window; }

    QCoro::Task<std::optional<QString>> chooseFile(QString filterName, QStringList patterns) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace lumen
