#pragma once

#include "model/Channel.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumen {

class PublishStore;

// One network's own text in the composer: whether it is adapted ("angepasst", with "Wie Haupttext" to
// link it again), the editor holding the words the network gets, and its counter. A linked text
// follows the main text; typing in it adapts it. The owner calls refresh() while the page is shown;
// a hidden page is brought up to date when it is shown again, so typing in the main text costs one
// editor, not one per network.
class NetworkTextPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int editorMinimumHeight = 110;
    static constexpr int editorMaximumHeight = 150;

    NetworkTextPage(PublishStore &store, Channel channel, QWidget *parent = nullptr);

    [[nodiscard]] Channel channel() const { return m_channel; }
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }
    [[nodiscard]] QLabel *adaptedMark() const { return m_adaptedMark; }
    [[nodiscard]] QLabel *linkedNote() const { return m_linkedNote; }
    [[nodiscard]] QPushButton *linkButton() const { return m_linkButton; }
    [[nodiscard]] QLabel *counter() const { return m_counter; }

    // Brings the editor, the mark and the counter to the store. The editor's text is replaced only
    // where it differs, and never while the user's own typing is on its way to the store.
    void refresh();

private:
    PublishStore &m_store;
    Channel m_channel;
    QLabel *m_adaptedMark;
    QLabel *m_linkedNote;
    QPushButton *m_linkButton;
    QPlainTextEdit *m_editor;
    QLabel *m_counter;
    bool m_writing = false;
    bool m_filled = false; // the editor is given its text when first shown
};

} // namespace lumen
