/*
 * Turns a symbol and a colour into a QIcon that is stroked afresh at the size asked for. pathOf()
 * supplies the lines on a fixed grid, SymbolEngine scales and strokes them, and Theme::symbol()
 * wraps the engine in an icon. The pixmap functions go through the same paint(), so both ways of
 * drawing give the same picture.
 */
#include "Symbol.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lumen {

namespace {

// Paths on a 16 × 16 grid, stroked with round caps.
QPainterPath pathOf(Symbol symbol)
{
    QPainterPath path;
    // There is no default: an enumerator added without a case here gives an empty path, and its
    // icon draws nothing.
    switch (symbol) {
    case Symbol::pencil:
        path.moveTo(3, 13);
        path.lineTo(3.6, 10.4);
        path.lineTo(10.8, 3.2);
        path.lineTo(12.8, 5.2);
        path.lineTo(5.6, 12.4);
        path.closeSubpath();
        path.moveTo(9.6, 4.4);
        path.lineTo(11.6, 6.4);
        break;
    case Symbol::xmark:
        path.moveTo(4, 4);
        path.lineTo(12, 12);
        path.moveTo(12, 4);
        path.lineTo(4, 12);
        break;
    case Symbol::arrowDownTray:
        path.moveTo(8, 2.5);
        path.lineTo(8, 10);
        path.moveTo(4.8, 7);
        path.lineTo(8, 10.2);
        path.lineTo(11.2, 7);
        path.moveTo(2.5, 10.5);
        path.lineTo(2.5, 13.5);
        path.lineTo(13.5, 13.5);
        path.lineTo(13.5, 10.5);
        break;
    case Symbol::arrowClockwise:
        // Most of a circle, open at the top right, with the arrow head where it ends.
        path.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
        // Angles run counter-clockwise from three o'clock, so 300 degrees from 60 end at 360, the
        // point (13.5, 8) beside the arrow head. Without the arcMoveTo() before it, arcTo() would
        // first draw a line from the origin.
        path.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 300);
        path.moveTo(13.2, 2.8);
        path.lineTo(13.4, 6.6);
        path.lineTo(9.7, 6.2);
        break;
    case Symbol::film:
        path.addRoundedRect(QRectF(2.5, 3, 11, 10), 1.5, 1.5);
        path.moveTo(5, 3);
        path.lineTo(5, 13);
        path.moveTo(11, 3);
        path.lineTo(11, 13);
        path.moveTo(2.5, 8);
        path.lineTo(5, 8);
        path.moveTo(11, 8);
        path.lineTo(13.5, 8);
        break;
    case Symbol::photo:
        path.addRoundedRect(QRectF(2, 3, 12, 10), 1.5, 1.5);
        path.moveTo(2.5, 12);
        path.lineTo(6.5, 7.5);
        path.lineTo(9.5, 10.5);
        path.lineTo(11, 9);
        path.lineTo(13.5, 11.5);
        path.addEllipse(QPointF(10.5, 5.8), 1, 1);
        break;
    case Symbol::viewfinder:
        // Four corners of a frame around a point: what the crop keeps in view.
        for (const auto &[x, y, dx, dy] : {std::tuple{2.5, 2.5, 1, 1}, std::tuple{13.5, 2.5, -1, 1},
                                           std::tuple{2.5, 13.5, 1, -1}, std::tuple{13.5, 13.5, -1, -1}}) {
            // dx and dy point from the corner into the frame. For the top right, (13.5, 2.5, -1,
            // 1), the stroke runs from (13.5, 6) to the corner and on to (10, 2.5).
            path.moveTo(x, y + 3.5 * dy);
            path.lineTo(x, y);
            path.lineTo(x + 3.5 * dx, y);
        }
        path.addEllipse(QPointF(8, 8), 1.8, 1.8);
        break;
    case Symbol::follow:
        // A frame that moves along with the point it holds.
        path.addRoundedRect(QRectF(2.5, 4, 7, 8), 1.2, 1.2);
        path.addEllipse(QPointF(6, 8), 1.3, 1.3);
        path.moveTo(11, 8);
        path.lineTo(14, 8);
        path.moveTo(12.4, 6.2);
        path.lineTo(14.2, 8);
        path.lineTo(12.4, 9.8);
        break;
    case Symbol::play:
        path.moveTo(5, 3.5);
        path.lineTo(12.5, 8);
        path.lineTo(5, 12.5);
        // Closing joins the last corner to the first; as the engine paints without a brush, the
        // triangle stays an outline.
        path.closeSubpath();
        break;
    case Symbol::pause:
        path.moveTo(5.5, 3.5);
        path.lineTo(5.5, 12.5);
        path.moveTo(10.5, 3.5);
        path.lineTo(10.5, 12.5);
        break;
    }
    return path;
}

class SymbolEngine final : public QIconEngine
{
public:
    SymbolEngine(Symbol symbol, QColor color)
        : m_symbol(symbol)
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
        // The shorter side sets one factor for both axes, so a symbol is never stretched. In a 32
        // × 20 rectangle the factor is 20 / 16 = 1.25, and the 1.4 pen grows with it to 1.75.
        painter->scale(side / 16, side / 16);
        QColor ink = m_color;
        // Scales the alpha the colour already has, so a translucent symbol still gets fainter. The
        // other modes share the plain colour.
        if (mode == QIcon::Disabled)
            ink.setAlphaF(ink.alphaF() * 0.4f);
        painter->setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(pathOf(m_symbol));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap has size * scale real pixels, while the ratio set next lets paint() go on
        // working in logical ones: 16 × 16 at scale 2 is stored as 32 × 32.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined, so it has to be cleared before the strokes go on.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon calls this when a shared icon has to detach; the symbol and colour are the engine's
    // whole state.
    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

QIcon Theme::symbol(Symbol symbol, const QColor &color)
{
    // The icon takes ownership of the engine.
    return QIcon(new SymbolEngine(symbol, color));
}

} // namespace lumen
