/*
 * Paints a capsule toggle with a dot and a title, and tells screen readers when its state changes.
 * The owner sets the two flags, on and not connected; the setters ignore an unchanged value and
 * otherwise repaint and announce the change. The button is never made checkable, so a click alone
 * leaves its look as it is. Colours, font and size are all worked out from the flags and the title
 * when needed.
 */
#include "Chip.h"

#include "ControlsAccessibility.h"
#include "KeyboardFocus.h"

#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

// The missing connection affects only the dot and wins there: a chip that is on but not connected
// has a warning dot on the purple fill.
Chip::Colors Chip::colors(bool on, bool notConnected)
{
    return {
        notConnected ? T::warn
        : on         ? T::purple2
                     : T::dim,
        on ? T::lavender : T::grey,
        on ? Theme::withOpacity(T::purple, 0.28) : T::button,
        on ? Theme::withOpacity(T::purple2, 0.5) : Theme::withOpacity(Qt::white, 0.06),
    };
}

QString Chip::toolTipFor(const QString &title, bool notConnected)
{
    return notConnected ? title + u" ist noch nicht verbunden"_s : QString();
}

Chip::Chip(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    controls::installAccessibility();
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(labelFont());
}

void Chip::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    // The layout must hear of the new width through updateGeometry, as the size policy is fixed
    // and a DemiBold title could otherwise be cut off.
    setFont(labelFont()); // the weight changes, and with it the width
    updateGeometry();
    update();
    QAccessible::State changed;
    // This marks which state changed, not its new value, so it is true for switching off as well;
    // the reader asks the interface for the value.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void Chip::setNotConnected(bool notConnected)
{
    if (m_notConnected == notConnected)
        return;
    m_notConnected = notConnected;
    setToolTip(toolTipFor(text(), notConnected));
    update();
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// Leaving the chip does not clear m_keyboardFocus, so the flag counts only together with the
// actual focus.
bool Chip::showsFocusRing() const
{
    return m_keyboardFocus && hasFocus();
}

QFont Chip::labelFont() const
{
    return Theme::font(11, m_on ? QFont::DemiBold : QFont::Normal);
}

// A title 40 wide gives 11 + 6 + 6 + 40 + 11 = 74 by 26. paintEvent uses the same constants, with
// the text starting at x = 23.
QSize Chip::sizeHint() const
{
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    return {horizontalPadding + dotSize + dotSpacing + textWidth + horizontalPadding, capsuleHeight};
}

QSize Chip::minimumSizeHint() const
{
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent *)
{
    const Colors c = colors(m_on, m_notConnected);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    const qreal radius = shape.height() / 2;
    Theme::fillAndStroke(painter, shape, radius, c.fill, c.border);

    const qreal centreY = shape.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.dot);
    painter.drawEllipse(QRectF(horizontalPadding, centreY - dotSize / 2.0, dotSize, dotSize));

    painter.setFont(labelFont());
    painter.setPen(c.text);
    const QRect textRect =
        rect().adjusted(horizontalPadding + dotSize + dotSpacing, 0, -horizontalPadding, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (showsFocusRing())
        LumenStyle::drawFocusRing(painter, shape, radius);
}

void Chip::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void Chip::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

} // namespace lumen
