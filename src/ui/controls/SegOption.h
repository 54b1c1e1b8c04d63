#pragma once

#include <QAbstractButton>

namespace lumen {

// One option of a `Seg`: a plain button that paints itself from `Seg::look`. Internal to the
// controls; reach it through `Seg::optionButton`.
class SegOption final : public QAbstractButton
{
    Q_OBJECT

public:
    SegOption(const QString &label, QWidget *parent);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }

    // An unavailable option stays an enabled widget, so its tooltip shows; it only ignores clicks.
    void setAvailable(bool available);
    [[nodiscard]] bool isAvailable() const { return m_available; }

    [[nodiscard]] bool showsFocusRing() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // An arrow key asked to move the focus to the previous (-1) or next (+1) option.
    void arrowPressed(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_selected = false;
    bool m_available = true;
    bool m_keyboardFocus = false;
};

} // namespace lumen
