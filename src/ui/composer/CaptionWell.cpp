/*
 * Paints the rounded background of the caption editor and sets the padding that keeps its content
 * clear of the edge.
 */
#include "CaptionWell.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace lumen {

CaptionWell::CaptionWell(QWidget *parent)
    : QWidget(parent)
{
    setContentsMargins(padding, padding, padding, padding);
}

void CaptionWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Theme::fillAndStroke(painter, QRectF(rect()), radius, T::well, T::line);
}

} // namespace lumen
