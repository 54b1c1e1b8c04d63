/*
 * Draws the grip and turns a mouse drag into x positions in the parent, leaving the slider's own
 * value to whoever listens to draggedTo(). A left press notes where the grip was taken and marks
 * the slider as down; moves and the release count only in that state. Keys stay with
 * QAbstractSlider.
 */
#include "TrimHandle.h"

#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

TrimHandle::TrimHandle(Side side, QWidget *parent)
    : QAbstractSlider(parent)
    , m_side(side)
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    setSingleStep(100);
    setPageStep(1000);
    setAccessibleName(side == Side::start ? u"Anfang des Ausschnitts"_s : u"Ende des Ausschnitts"_s);
}

QSize TrimHandle::sizeHint() const
{
    return {14, 48};
}

void TrimHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF grip = QRectF(rect()).adjusted(1, 0, -1, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isSliderDown() ? T::purple2 : T::lavender);
    painter.drawRoundedRect(grip, 4, 4);
    // Two ridges show it can be taken.
    painter.setPen(QPen(T::well, 1.2));
    const qreal mid = grip.center().x();
    for (qreal dx : {-1.5, 1.5})
        painter.drawLine(QPointF(mid + dx, grip.center().y() - 7), QPointF(mid + dx, grip.center().y() + 7));
    if (hasFocus())
        LumenStyle::drawFocusRing(painter, grip, 4);
}

void TrimHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Measured from the middle: in a grip 14 wide, a press at x 10 gives 3. Taking that off later
    // keeps the grip from jumping to the pointer.
    m_grab = int(event->position().x()) - width() / 2;
    setSliderDown(true);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TrimHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return;
    // Parent coordinates stay steady even if the handle itself moves during the drag.
    Q_EMIT draggedTo(mapToParent(event->position().toPoint()).x() - m_grab);
}

void TrimHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return;
    // Sent while the slider is still down, so the last position arrives before sliderReleased().
    Q_EMIT draggedTo(mapToParent(event->position().toPoint()).x() - m_grab);
    setSliderDown(false);
    update();
}

} // namespace lumen
