#pragma once

#include <QAbstractButton>

namespace lumen {

// The invisible button over the crop frame while there is no picture: it makes the whole frame one
// click, Space or Return target and tells screen readers what it does. The stage paints the label
// itself, so the grid and the format badge stay on top of it; the button paints only its focus ring.
class CropPickerButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CropPickerButton(QWidget *parent = nullptr);

    [[nodiscard]] bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace lumen
