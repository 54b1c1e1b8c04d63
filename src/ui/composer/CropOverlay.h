#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace lumen::CropOverlay {

// What the crop stage draws over (or instead of) the picture, each inside the frame `frame`.

// The label of the empty frame: the tray symbol and the two lines that invite a drop or a click.
void paintPickerLabel(QPainter &painter, const QRectF &frame);
// The rule-of-thirds grid: two vertical and two horizontal hairlines.
void paintThirds(QPainter &painter, const QRectF &frame);
// The format's name in a small dark badge at the bottom-left corner.
void paintBadge(QPainter &painter, const QRectF &frame, const QString &format);

} // namespace lumen::CropOverlay
