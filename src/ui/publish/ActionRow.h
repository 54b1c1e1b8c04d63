#pragma once

#include <QWidget>

class QPushButton;

namespace lumen {

class ParticleButton;
class PublishStore;

// The two buttons under the composer: "Vorschau" opens the preview, the publish button checks the
// post and asks for confirmation. Both only set store fields; the window opens the sheets.
class ActionRow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int previewWidth = 130;
    static constexpr int buttonHeight = 44;

    explicit ActionRow(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *previewButton() const { return m_preview; }
    [[nodiscard]] ParticleButton *postButton() const { return m_post; }

    // What a press of the publish button does: the first failing check reports itself in the
    // status line with the error sound; a post that passes opens the confirmation.
    void tryPost();
    // What a press of "Vorschau" does.
    void preview();

private:
    void refresh();
    void refuse(const QString &message, bool withSound);

    PublishStore &m_store;
    QPushButton *m_preview;
    ParticleButton *m_post;
};

} // namespace lumen
