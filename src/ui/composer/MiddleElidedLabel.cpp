/*
 * Draws one line of text and cuts it anew from the stored full string at every paint, so a resize
 * needs no bookkeeping.
 */
#include "MiddleElidedLabel.h"

#include <QAccessible>
#include <QPainter>

namespace lumen {

MiddleElidedLabel::MiddleElidedLabel(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MiddleElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The size hint depends on the text, so layouts have to ask for it again; update() alone would
    // only repaint.
    updateGeometry();
    update();
}

QString MiddleElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Room for a wide letter on either side of the ellipsis.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("M…M")), fontMetrics().height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace lumen
