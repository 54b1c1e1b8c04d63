/*
 * Paints the parts of the crop stage that do not depend on the picture's content: the invitation
 * in an empty frame, the grid and the format badge. Each function works only from the painter and
 * the frame it is given and keeps no state, so the caller decides the order and the clipping.
 */
#include "CropOverlay.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

// The painter's font and pen stay changed on return, unlike in the two functions below, so the
// caller has to save and restore around it.
void CropOverlay::paintPickerLabel(QPainter &painter, const QRectF &frame)
{
    painter.fillRect(frame, T::stat);
    const QString title = u"Video oder Bild hier reinziehen"_s;
    const QString hint = u"oder klicken zum Auswählen"_s;
    const QFont titleFont = Theme::font(12, QFont::DemiBold);
    const QFont hintFont = Theme::font(10);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Narrow frames (9:16) wrap the texts, so their heights are measured at the frame's width.
    const QRectF column(0, 0, std::max<qreal>(1, frame.width() - 16), 10000);
    // Measured with the same font, flags and width as the drawText calls below, so the text wraps
    // at the same places and fits its rectangle.
    const qreal titleHeight = QFontMetricsF(titleFont).boundingRect(column, flags, title).height();
    const qreal hintHeight = QFontMetricsF(hintFont).boundingRect(column, flags, hint).height();
    const qreal iconSide = 20;
    // Centres icon, title and hint as one block: with text heights of 15 and 12 the block is 20 +
    // 6 + 15 + 6 + 12 = 59 high and starts 29.5 above the middle.
    qreal y = frame.center().y() - (iconSide + 6 + titleHeight + 6 + hintHeight) / 2;
    const qreal left = frame.center().x() - column.width() / 2;

    Theme::symbol(Symbol::arrowDownTray, T::grey)
        .paint(&painter, QRectF(frame.center().x() - iconSide / 2, y, iconSide, iconSide).toAlignedRect());
    y += iconSide + 6;
    painter.setFont(titleFont);
    painter.setPen(T::text);
    painter.drawText(QRectF(left, y, column.width(), titleHeight), flags, title);
    y += titleHeight + 6;
    painter.setFont(hintFont);
    painter.setPen(T::grey);
    painter.drawText(QRectF(left, y, column.width(), hintHeight), flags, hint);
}

void CropOverlay::paintThirds(QPainter &painter, const QRectF &frame)
{
    painter.save();
    painter.setPen(QPen(Theme::withOpacity(Qt::white, 0.14), 0.5));
    for (int i = 1; i <= 2; ++i) {
        // In a frame 300 wide the vertical lines fall 100 and 200 from its left edge.
        const qreal x = frame.left() + frame.width() * i / 3;
        const qreal y = frame.top() + frame.height() * i / 3;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.restore();
}

void CropOverlay::paintBadge(QPainter &painter, const QRectF &frame, const QString &format)
{
    painter.save();
    const QFont font = Theme::font(9, QFont::DemiBold, 1);
    const QFontMetricsF metrics(font);
    // Leaves 6 on the left and right of the text and 2 above and below it.
    const QSizeF size(metrics.horizontalAdvance(format) + 12, metrics.height() + 4);
    // Placed upwards from the bottom edge: a badge 15 high starts 21 above it and ends 6 above it.
    const QRectF badge(QPointF(frame.left() + 6, frame.bottom() - 6 - size.height()), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Qt::black, 0.55));
    painter.drawRoundedRect(badge, 4, 4);
    painter.setFont(font);
    painter.setPen(T::lavender);
    painter.drawText(badge, Qt::AlignCenter, format);
    painter.restore();
}

} // namespace lumen
