/*
 * Paints the outcome of one result as a coloured circle with a mark on top. The constructor
 * settles the state once, and the accessible name, the colour and the mark all follow from it.
 */
#include "ResultSymbol.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumen {

// Success wins over unclear: with both flags set, the symbol shows the check mark and isUnclear()
// is false.
ResultSymbol::ResultSymbol(bool ok, bool unclear, QWidget *parent)
    : QWidget(parent)
    , m_ok(ok)
    , m_unclear(!ok && unclear)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(ok ? u"Erfolgreich"_s : m_unclear ? u"Unklar"_s : u"Fehlgeschlagen"_s);
}

void ResultSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0.5, 0.5, diameter - 1, diameter - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_ok ? T::lavender : m_unclear ? T::warn : T::error);
    painter.drawEllipse(circle);

    // The mark is cut out of the circle in the window colour, as a filled symbol is.
    QPen pen(T::window, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Without this, the open path of the check mark would be filled as a triangle.
    painter.setBrush(Qt::NoBrush);
    const qreal d = diameter;
    QPainterPath mark;
    if (m_ok) {
        mark.moveTo(d * 0.28, d * 0.52);
        mark.lineTo(d * 0.44, d * 0.67);
        mark.lineTo(d * 0.72, d * 0.35);
    } else if (m_unclear) {
        mark.moveTo(d * 0.5, d * 0.27);
        mark.lineTo(d * 0.5, d * 0.56);
        // The dot is a line of only 0.16 pixels; the round caps of the 1.8 pixel pen make it a
        // visible point.
        mark.moveTo(d * 0.5, d * 0.73);
        mark.lineTo(d * 0.5, d * 0.74);
    } else {
        mark.moveTo(d * 0.34, d * 0.34);
        mark.lineTo(d * 0.66, d * 0.66);
        mark.moveTo(d * 0.66, d * 0.34);
        mark.lineTo(d * 0.34, d * 0.66);
    }
    painter.drawPath(mark);
}

} // namespace lumen
