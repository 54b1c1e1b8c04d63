#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace lumen {

class PublishStore;

// "Erster Kommentar": a small editor for what goes right under the post (hashtags, a link), bound to
// the store's firstComment().
class FirstCommentField final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int editorHeight = 64;

    explicit FirstCommentField(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *label() const { return m_label; }
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }

private:
    void redraw();

    PublishStore &m_store;
    QLabel *m_label;
    QPlainTextEdit *m_editor;
    bool m_writing = false;
};

} // namespace lumen
