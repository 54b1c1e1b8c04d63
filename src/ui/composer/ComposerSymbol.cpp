/*
 * Draws small line icons as vector paths, so they stay sharp at whatever size and pixel density is
 * asked for. composerSymbol wraps an engine in a QIcon; when the icon is shown, the engine's paint
 * scales the outline from pathOf to the target, and its pixmap methods run the same paint on an
 * empty pixmap.
 */
#include "ComposerSymbol.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lumen {

namespace {

// Coordinates lie on a 16 × 16 grid with y pointing down; paint scales them, so a new symbol has
// to fit that square with room for the stroke.
QPainterPath pathOf(ComposerSymbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case ComposerSymbol::arrowClockwise:
        // Most of a circle, open at the top right, with the arrow head where it ends.
        path.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
        // Angles count anticlockwise from three o'clock: a sweep of 300 from 60 ends at 360, which
        // is the point (13.5, 8).
        path.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 300);
        path.moveTo(13.2, 2.8);
        path.lineTo(13.4, 6.6);
        path.lineTo(9.7, 6.2);
        break;
    case ComposerSymbol::film:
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
    case ComposerSymbol::photo:
        path.addRoundedRect(QRectF(2, 3, 12, 10), 1.5, 1.5);
        path.moveTo(2.5, 12);
        path.lineTo(6.5, 7.5);
        path.lineTo(9.5, 10.5);
        path.lineTo(11, 9);
        path.lineTo(13.5, 11.5);
        path.addEllipse(QPointF(10.5, 5.8), 1, 1);
        break;
    }
    return path;
}

class ComposerSymbolEngine final : public QIconEngine
{
public:
    ComposerSymbolEngine(ComposerSymbol symbol, QColor color)
        : m_symbol(symbol)
        , m_color(color)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
        // The pen is scaled along with the path: a 32 × 32 target doubles the grid, so the 1.4
        // stroke becomes 2.8 wide.
        painter->scale(side / 16, side / 16);
        QColor ink = m_color;
        // Multiplying keeps a colour that is already translucent in proportion: 0.5 becomes 0.2.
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
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined content, so it must be cleared before the lines are drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Painting uses the unscaled size because the pixmap carries the ratio: 16 × 16 at scale 2
        // fills 32 × 32 pixels.
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new ComposerSymbolEngine(m_symbol, m_color); }

private:
    ComposerSymbol m_symbol;
    QColor m_color;
};

} // namespace

QIcon composerSymbol(ComposerSymbol symbol, const QColor &color)
{
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new ComposerSymbolEngine(symbol, color));
}

} // namespace lumen
