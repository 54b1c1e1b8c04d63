#pragma once

#include <QComboBox>

namespace lumen {

// The customer drop-down. Picking a customer replaces the whole composer, so it happens only when
// the user chooses an entry from the open list: a wheel turn over the closed picker scrolls the
// column on, and neither arrow keys, Home/End nor typed letters step through the customers. Space,
// Return, Alt+Down and F4 open the list. A long name is cut at the end; its owner puts the whole name
// into the tooltip.
class CustomerPicker final : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomerPicker(QWidget *parent = nullptr);

    // The current name as it is drawn at the picker's width.
    [[nodiscard]] QString shownText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRect textRect() const;
};

} // namespace lumen
