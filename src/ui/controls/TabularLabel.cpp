/*
 * Measures and paints text cluster by cluster, giving the digits 0 to 9 one common cell width.
 * Both the size hint and the painting go through `layOut`, so the room asked for and the room used
 * follow the same rule.
 */
#include "TabularLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

qreal digitCell(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

bool isDigit(QStringView cluster)
{
    // A digit with a combining mark is a longer cluster, so it keeps its own advance.
    return cluster.size() == 1 && cluster.front() >= u'0' && cluster.front() <= u'9';
}

// Calls `place(cluster, x, cellWidth)` for each character (grapheme cluster) of `text`, left to right.
template<typename Place> qreal layOut(const QString &text, const QFontMetricsF &metrics, Place &&place)
{
    const qreal cell = digitCell(metrics);
    qreal x = 0;
    qsizetype start = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 past the last boundary, which ends the loop; empty text has width 0.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        const qreal width = isDigit(cluster) ? cell : metrics.horizontalAdvance(cluster.toString());
        place(cluster, x, width);
        x += width;
        start = end;
    }
    return x;
}

} // namespace

TabularLabel::TabularLabel(QWidget *parent)
    : QLabel(parent)
{}

qreal TabularLabel::tabularWidth(const QString &text, const QFont &font)
{
    return layOut(text, QFontMetricsF(font), [](QStringView, qreal, qreal) {});
}

QSize TabularLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up, since a fraction cut off would clip the last character: 30.2 asks for 31.
    return QSize(int(std::ceil(tabularWidth(text(), font()))) + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

QSize TabularLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const qreal width = tabularWidth(text(), font());
    qreal left = area.left();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        left = area.right() + 1 - width;
    else if (horizontal & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    layOut(text(), metrics, [&](QStringView cluster, qreal x, qreal cellWidth) {
        const QString glyphs = cluster.toString();
        // A digit 5 wide in a cell of 8 moves in by 1.5; other characters fill their cell, so
        // their inset is 0.
        const qreal inset = (cellWidth - metrics.horizontalAdvance(glyphs)) / 2;
        painter.drawText(QPointF(left + x + inset, baseline), glyphs);
    });
}

} // namespace lumen
