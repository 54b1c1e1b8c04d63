#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumen {

// The small layer over the desktop that the store and the hand-offs talk to. The real one is made in
// main; tests pass a recording fake. Every operation returns at once and never fails loudly.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Plays a named event sound ("Pop", "Hero", "Basso").
    virtual void playSound(const QString &name) = 0;

    // Hands an address to the system: a custom scheme to its application, https to the browser.
    virtual bool openUrl(const QUrl &url) = 0;

    // Whether some installed application is registered for addresses of this scheme ("whatsapp").
    [[nodiscard]] virtual bool hasHandler(const QString &scheme) = 0;

    // Shows a file-manager window with the file selected.
    virtual void reveal(const QString &file) = 0;
    // Several files marked at once, in one window where the file manager can.
    virtual void reveal(const QStringList &files)
    {
        for (const QString &file : files)
            reveal(file);
    }

    // Empties the clipboard, then puts the text on it as plain text.
    virtual void setClipboardText(const QString &text) = 0;

    // What a panel to open one file offers.
    struct OpenPanel
    {
        QString filterName;   // "Videos und Bilder"
        QStringList patterns; // "*.mp4", …
        QString confirm = QStringLiteral("Auswählen");
        QString message; // an explanation above the files; empty for none
    };

    // A window-modal panel to open one file. Nothing when the user cancels.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> chooseFile(OpenPanel panel) = 0;
    // The same for one file or several, in the order the panel gives them; empty when cancelled.
    // Where the platform has no such panel, one file.
    [[nodiscard]] virtual QCoro::Task<QStringList> chooseFiles(OpenPanel panel)
    {
        // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
        auto choosing = chooseFile(std::move(panel));
        const std::optional<QString> one = co_await std::move(choosing);
        co_return one ? QStringList{*one} : QStringList{};
    }

    // A window-modal panel to choose where a new file goes, proposing a name. Nothing when cancelled.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    chooseSaveLocation(QString proposedName, QString filterName, QStringList patterns) = 0;
};

} // namespace lumen
