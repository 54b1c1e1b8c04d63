#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace lumen::test {

// Remembers every request instead of talking to the desktop.
class RecordingDesktop final : public Desktop
{
public:
    void playSound(const QString &name) override { sounds.append(name); }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    bool hasHandler(const QString &scheme) override { return handledSchemes.contains(scheme); }
    void reveal(const QString &file) override { revealed.append(file); }
    void setClipboardText(const QString &text) override
    {
        clipboard = text; // the old content is gone, as after emptying the clipboard
        ++clipboardWrites;
    }

    QCoro::Task<std::optional<QString>> chooseFile(OpenPanel panel) override
    {
        panels.append({panel.filterName, panel.patterns});
        openPanels.append(panel);
        co_return choice;
    }
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString proposedName, QString filterName,
                                                           QStringList patterns) override
    {
        savePanels.append({proposedName, filterName, patterns.join(u' ')});
        co_return saveChoice;
    }

    QStringList sounds;
    QList<std::pair<QString, QStringList>> panels; // filter name and patterns of every panel shown
    QList<OpenPanel> openPanels;
    std::optional<QString> choice;     // what the user picks in the next panel
    QList<QStringList> savePanels;     // proposed name, filter name, patterns
    std::optional<QString> saveChoice; // where the user saves in the next save panel
    QList<QUrl> opened;
    QSet<QString> handledSchemes;
    QStringList revealed;
    QString clipboard;
    int clipboardWrites = 0;
};

} // namespace lumen::test
