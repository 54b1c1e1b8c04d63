#pragma once

#include "Desktop.h"

#include <functional>
#include <memory>

namespace lumen {

// The real desktop: event sounds through the freedesktop sound theme (libcanberra), addresses through
// QDesktopServices, the scheme lookup through GIO, revealing through the file manager's D-Bus interface
// and the clipboard through QClipboard.
class SystemDesktop : public Desktop
{
public:
    // `beep` is the fallback for the error sound when no themed sound can be played (the widget layer
    // passes the application's beep; the core has no widgets).
    explicit SystemDesktop(std::function<void()> beep = {});
    ~SystemDesktop() override;

    void playSound(const QString &name) override;
    bool openUrl(const QUrl &url) override;
    bool hasHandler(const QString &scheme) override;
    void reveal(const QString &file) override;
    void reveal(const QStringList &files) override;
    void setClipboardText(const QString &text) override;
    // The core has no widgets: the window layer overrides these with its file dialogs.
    QCoro::Task<std::optional<QString>> chooseFile(OpenPanel panel) override;
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString proposedName, QString filterName,
                                                           QStringList patterns) override;

    // The freedesktop event id for one of our sound names; empty for an unknown name.
    [[nodiscard]] static QString eventId(const QString &name);

private:
    struct Canberra;
    std::unique_ptr<Canberra> m_canberra;
    std::function<void()> m_beep;
};

} // namespace lumen
