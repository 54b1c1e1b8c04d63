#pragma once

#include "model/MusicMode.h"
#include "ui/sheets/SheetFrame.h"

#include <QDateTime>

class QLabel;
class QPushButton;

namespace lumen {

class PublishStore;

// The last question before a run: for whom, when and where the post goes out. Confirming closes the
// sheet and starts publishing a moment later, so the run's progress shows in the window.
class ConfirmSheet final : public SheetFrame
{
    Q_OBJECT

public:
    // The pause between closing the sheet and starting the run, so the sheet is gone first.
    static constexpr int startDelayMs = 400;

    explicit ConfirmSheet(PublishStore &store, QWidget *parent = nullptr);

    // "jetzt sofort", or "am 14.03.2025 um 09:05 Uhr" in the system's time zone.
    [[nodiscard]] static QString whenText(When when, const QDateTime &date);
    // The first line as plain text: "Für <name> geht der Beitrag <when> raus auf:".
    [[nodiscard]] static QString leadText(const QString &customerName, const QString &when);
    // "Instagram (Reel), TikTok (Video)".
    [[nodiscard]] static QString targetsText(const PublishStore &store);
    // "Format 9:16 · Ton aus Video".
    [[nodiscard]] static QString formatText(const PublishStore &store);
    // Whether the hand-off channels cannot follow a planned time.
    [[nodiscard]] static bool warnsAboutHandOffs(const PublishStore &store);

    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }
    [[nodiscard]] QLabel *leadLabel() const { return m_lead; }
    [[nodiscard]] QStringList shownTexts() const;

private:
    void refresh();
    void confirm();

    PublishStore &m_store;
    QLabel *m_lead;
    QLabel *m_targets;
    QLabel *m_format;
    QLabel *m_warning;
    QPushButton *m_confirm;
};

} // namespace lumen
