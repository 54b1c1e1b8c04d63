/*
 * Measures and draws with one font at a fixed layout size, converted by pixelSize / layoutSize in
 * both functions, so a box from size() fits what paint() draws.
 */
#include "LogoText.h"

#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace lumen::LogoText {

namespace {

constexpr qreal layoutSize = 100;

QFont layoutFont()
{
    return Theme::font(layoutSize, QFont::ExtraBold);
}

} // namespace

QSizeF size(const QString &text, qreal pixelSize)
{
    const QFontMetricsF metrics(layoutFont());
    const qreal scale = pixelSize / layoutSize;
    // At pixel size 9.6 the scale is 0.096, so text 400 wide in the layout font measures 38.4.
    return QSizeF(metrics.horizontalAdvance(text) * scale, metrics.height() * scale);
}

void paint(QPainter &painter, const QString &text, qreal pixelSize, const QRectF &rect)
{
    if (pixelSize <= 0)
        return;
    const qreal scale = pixelSize / layoutSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.setFont(layoutFont());
    painter.setPen(QColor(Qt::white));
    // The painter is already scaled, so the box is divided by the scale to cover `rect` again once
    // drawn.
    const QSizeF box(rect.width() / scale, rect.height() / scale);
    painter.drawText(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace lumen::LogoText
