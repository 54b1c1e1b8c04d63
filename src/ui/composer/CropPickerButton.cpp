/*
 * Turns the empty crop frame into a single button for mouse and keyboard. Clicks and Space follow
 * the base class, Return and Enter are added here, and the focus handlers record how focus arrived
 * and repaint, so that the ring appears or goes.
 */
#include "CropPickerButton.h"

#include "ui/controls/KeyboardFocus.h"
#include "ui/theme/LumenStyle.h"

#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

CropPickerButton::CropPickerButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(u"Video oder Bild hier reinziehen"_s);
    setAccessibleDescription(u"oder klicken zum Auswählen"_s);
}

void CropPickerButton::paintEvent(QPaintEvent *)
{
    if (!showsFocusRing())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the ring stays inside the widget, which clips its own painting.
    LumenStyle::drawFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
}

void CropPickerButton::keyPressEvent(QKeyEvent *event)
{
    // Return presses it too: the frame reads as a big button, and buttons of this look take both.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CropPickerButton::focusInEvent(QFocusEvent *event)
{
    // Must run before the repaint, because showsFocusRing reads this flag.
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void CropPickerButton::focusOutEvent(QFocusEvent *event)
{
    // The flag is left as it is: showsFocusRing also asks hasFocus, so the ring goes anyway.
    QAbstractButton::focusOutEvent(event);
    update();
}

} // namespace lumen
