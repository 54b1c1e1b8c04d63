#pragma once

#include <QAbstractButton>

namespace lumen {

// A text that reads and acts like a web link: lavender, underlined while hovered or focused, a
// pointing hand, pressed with the mouse, Space or Return. Screen readers see a button with its text.
class LinkButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace lumen
