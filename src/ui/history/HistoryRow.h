#pragma once

#include "history/HistoryEntry.h"

#include <QAbstractButton>

namespace lumen {

// One entry in the history's list: when and for whom, the text's first line, the medium, and each
// channel with a mark for its outcome. Pressing it (mouse, Space, Return) opens the entry. Screen
// readers hear a button named with all of that.
class HistoryRow final : public QAbstractButton
{
    Q_OBJECT

public:
    // `sender`: the history is a team's, so each row says who sent it.
    explicit HistoryRow(const HistoryEntry &entry, bool sender = false, QWidget *parent = nullptr);

    [[nodiscard]] const HistoryEntry &entry() const { return m_entry; }
    // Shows another entry in this row; the list reuses its rows when it is read again.
    void setEntry(const HistoryEntry &entry);
    // "14.03.2025, 09:05 · Café Nord", in local time; with `sender` "… · von Anna Berg".
    [[nodiscard]] static QString headline(const HistoryEntry &entry, bool sender = false);
    // "Instagram ✓ · X ✗ · WhatsApp ✓", after the planned time if there is one; an entry that is not
    // done (interrupted, a draft) shows its state instead.
    [[nodiscard]] static QString channelLine(const HistoryEntry &entry);
    [[nodiscard]] static QString firstLine(const QString &caption);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HistoryEntry m_entry;
    bool m_sender = false;
};

} // namespace lumen
