/*
 * Replaces the parts of QComboBox that would change the selection while the list is closed, and
 * draws the current name shortened. Key and wheel events it does not want are ignored rather than
 * swallowed, so Qt offers them to the parent widgets, where a surrounding scroll area can use
 * them.
 */
#include "CustomerPicker.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace lumen {

CustomerPicker::CustomerPicker(QWidget *parent)
    : QComboBox(parent)
{
    // Not WheelFocus: a turn of the wheel passing over must not make it the focused control.
    setFocusPolicy(Qt::StrongFocus);
}

void CustomerPicker::keyPressEvent(QKeyEvent *event)
{
    // The Enter key of the number pad carries KeypadModifier; without masking it out, that key
    // would not count as unmodified and would not open the list.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        if (modifiers == Qt::NoModifier) {
            showPopup();
            return;
        }
        break;
    case Qt::Key_Down:
        if (modifiers == Qt::AltModifier) {
            showPopup();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->ignore();
        return;
    default:
        break;
    }
    // Typed letters would jump to the customer they start; Tab, Escape and shortcuts go on as usual.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CustomerPicker::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

// Asks the style for the text area, so the cut follows the space that frame and arrow leave.
QRect CustomerPicker::textRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString CustomerPicker::shownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect().width() - 2);
}

void CustomerPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the style option gets the shortened name; currentText() stays whole for the tooltip.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace lumen
