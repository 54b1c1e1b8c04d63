/*
 * Draws one line of text, shortened to the current width on each paint while the full text stays
 * stored. Tooltip and accessible name get the full text in setText, so shortening loses nothing
 * there.
 */
#include "ElidedLabel.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    setToolTip(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

// Room for one wide letter at each kept end plus the ellipsis. Being independent of the text, it
// lets a layout shrink the label below its full width.
QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_mode == Qt::ElideMiddle ? u"M…M"_s : u"M…"_s),
                 fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace lumen
