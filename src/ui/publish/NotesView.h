#pragma once

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace lumen {

class PublishStore;
class WrappingLabel;

// The warnings that block publishing, one yellow row per note with a dot in front, then the hints
// that do not block, in grey. It hides itself while there are none, so it takes no room in the column.
class NotesView final : public QWidget
{
    Q_OBJECT

public:
    explicit NotesView(PublishStore &store, QWidget *parent = nullptr);

    // The note texts as shown, top to bottom.
    [[nodiscard]] QStringList shownNotes() const;
    // The hint texts as shown, after the notes.
    [[nodiscard]] QStringList shownHints() const;

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    PublishStore &m_store;
    QVBoxLayout *m_rows;
    QStringList m_shown; // the notes, then the hints
    qsizetype m_shownNotes = 0;
    QList<WrappingLabel *> m_labels; // each row's text, in m_shown's order
    QList<bool> m_offers;            // whether each row offers to trim
};

} // namespace lumen
