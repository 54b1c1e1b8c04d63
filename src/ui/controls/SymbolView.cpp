/*
 * Paints an icon centred in a label of fixed size, using the icon's disabled mode while the widget
 * is disabled.
 */
#include "SymbolView.h"

#include <QPainter>

namespace lumen {

SymbolView::SymbolView(QSize size, QWidget *parent)
    : QLabel(parent)
{
    setFixedSize(size);
}

void SymbolView::setSymbol(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace lumen
