/*
 * Draws a button as a line of link text and sizes it to that text, so the drawing, the size hint
 * and the key handling replace what a normal button would do.
 */
#include "LinkButton.h"

#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace lumen {

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 1, metrics.height()};
}

QSize LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont f = font();
    // The hover attribute set in the constructor makes Qt repaint when the pointer enters or
    // leaves, which keeps this underline current.
    f.setUnderline(underMouse() || hasFocus());
    painter.setFont(f);
    painter.setPen(isDown() ? T::purple2 : T::lavender);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void LinkButton::keyPressEvent(QKeyEvent *event)
{
    // A link answers Return as well as the button's Space; the sheet's default button must not.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        // Returning without the base class leaves the event accepted, so it does not travel on to
        // the parent.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace lumen
