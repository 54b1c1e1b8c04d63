#include "LumenCard.h"

#include "ui/theme/Theme.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

namespace lumen {

LumenCard::LumenCard(bool raised, QWidget *parent)
    : QWidget(parent)
    , m_raised(raised)
{
    setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void LumenCard::setRaised(bool raised)
{
    if (m_raised == raised)
        return;
    m_raised = raised;
    update();
}

bool LumenCard::event(QEvent *event)
{
    // Installing a layout invalidates it, which posts a layout request; that is where a new layout
    // is first seen. Polish covers a layout set before the card is first shown.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish)
        adoptLayout();
    return QWidget::event(event);
}

void LumenCard::adoptLayout()
{
    QLayout *current = layout();
    if (!current || current == m_adopted)
        return;
    m_adopted = current;
    current->setContentsMargins(0, 0, 0, 0);
}

void LumenCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Theme::fillAndStroke(painter, QRectF(rect()), radius, m_raised ? T::surface : T::well, T::line);
}

} // namespace lumen
