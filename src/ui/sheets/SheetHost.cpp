/*
 * Queues sheets and shows one at a time on a widget laid over its window. present() appends to the
 * queue and showNext() takes the head when nothing is shown; a sheet's dismissed() signal leads to
 * onDismissed(), which disposes of it and brings up the next one or hides the host. Both the queue
 * and the current sheet are held as guarded pointers, so a sheet deleted elsewhere reads as null.
 */
#include "SheetHost.h"

#include "SheetFrame.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lumen {

SheetHost::SheetHost(QWidget *window)
    : QWidget(window)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    setGeometry(window->rect());
}

void SheetHost::present(SheetFrame *sheet)
{
    sheet->setParent(this);
    sheet->hide();
    connect(sheet, &SheetFrame::dismissed, this, [this, sheet] { onDismissed(sheet); });
    m_waiting.append(sheet);
    if (!m_current)
        showNext();
}

SheetFrame *SheetHost::current() const
{
    return m_current;
}

void SheetHost::dismissAll()
{
    // Closing one sheet may bring up the next; take them all first.
    QList<QPointer<SheetFrame>> all = m_waiting;
    // Emptied before the shown sheet closes: showNext() then finds nothing waiting and hides the
    // host, instead of flashing up a sheet that is about to be dismissed.
    m_waiting.clear();
    if (m_current)
        all.prepend(m_current);
    for (const QPointer<SheetFrame> &sheet : all) {
        if (sheet)
            sheet->dismiss();
    }
}

void SheetHost::showNext()
{
    // Sheets deleted while they waited are null here; dropping them makes sure takeFirst() below
    // yields a live one.
    while (!m_waiting.isEmpty() && !m_waiting.constFirst())
        m_waiting.removeFirst();
    if (m_waiting.isEmpty()) {
        m_current = nullptr;
        hide();
        if (m_focusBefore && m_focusBefore->isVisible())
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
        Q_EMIT currentChanged();
        return;
    }
    // Between two queued sheets the host stays visible and the focus may lie in the closed sheet,
    // so the widget to return to is recorded only when the host comes up from hidden.
    if (!isVisible()) {
        QWidget *focused = QApplication::focusWidget();
        m_focusBefore = focused && parentWidget()->isAncestorOf(focused) ? focused : nullptr;
    }
    m_current = m_waiting.takeFirst();
    // The sheet grows and shrinks with its content (a message appearing, wrapped text).
    m_current->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_current->show();
    placeSheet();
    if (QWidget *first = m_current->initialFocus())
        first->setFocus(Qt::PopupFocusReason);
    else
        m_current->setFocus(Qt::PopupFocusReason);
    Q_EMIT currentChanged();
}

void SheetHost::onDismissed(SheetFrame *sheet)
{
    sheet->hide();
    // The sheet is still emitting dismissed() at this point, so its deletion has to wait for the
    // event loop.
    sheet->deleteLater();
    m_waiting.removeAll(sheet);
    // A waiting sheet can close too; it just leaves the queue and the shown one stays.
    if (sheet == m_current) {
        m_current = nullptr;
        showNext();
    }
}

void SheetHost::placeSheet()
{
    if (!m_current)
        return;
    const int width = SheetFrame::sheetWidth;
    const int wanted =
        m_current->hasHeightForWidth() ? m_current->heightForWidth(width) : m_current->sizeHint().height();
    // In a host 600 high, a sheet wanting 300 gets y = 300 * 2 / 5 = 120. One wanting 700 is cut
    // to 576, and y = 9 is raised to the 12-pixel margin.
    const int height = qMin(qMax(wanted, m_current->minimumSizeHint().height()), this->height() - 24);
    // As a desktop dialog: centred across, a little above the middle.
    const int x = (this->width() - width) / 2;
    const int y = qMax(12, (this->height() - height) * 2 / 5);
    m_current->setGeometry(x, y, width, height);
    update();
}

bool SheetHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeSheet();
    }
    if (watched == m_current && event->type() == QEvent::LayoutRequest)
        placeSheet();
    return QWidget::eventFilter(watched, event);
}

void SheetHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::withOpacity(Qt::black, 0.5));
    if (!m_current)
        return;
    // A soft shadow under the card, in a few widening rings.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_current->geometry());
    // The rings overlap, so the shade is densest at the card and thins to a single layer 20 pixels
    // out; the 6 shifts it downwards.
    for (int i = 1; i <= 8; ++i) {
        const qreal grow = i * 2.5;
        painter.setBrush(Theme::withOpacity(Qt::black, 0.05));
        painter.drawRoundedRect(card.adjusted(-grow, -grow + 6, grow, grow + 6), 12 + grow, 12 + grow);
    }
}

void SheetHost::mousePressEvent(QMouseEvent *event)
{
    // The backdrop takes the click, so nothing underneath does.
    event->accept();
}

QList<QWidget *> SheetHost::focusableInSheet() const
{
    QList<QWidget *> list;
    if (!m_current)
        return list;
    // The window's focus chain gives the visual order in which the sheet was built.
    QWidget *w = m_current;
    // The focus chain is a ring through the whole window, so the walk ends when it returns to the
    // sheet and skips widgets outside it.
    do {
        if (m_current->isAncestorOf(w) && w->isVisibleTo(m_current) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !list.contains(w))
            list.append(w);
        w = w->nextInFocusChain();
    } while (w && w != m_current);
    return list;
}

// Child widgets pass Tab up to their parent, which brings it here. Returning true even for an
// empty list stops the search from going on into the window.
bool SheetHost::focusNextPrevChild(bool next)
{
    const QList<QWidget *> list = focusableInSheet();
    if (list.isEmpty())
        return true;
    QWidget *focused = QApplication::focusWidget();
    qsizetype index = list.indexOf(focused);
    if (index < 0)
        index = next ? -1 : 0;
    const qsizetype count = list.size();
    // Adding count keeps the remainder non-negative: going back from index 0 of 3 gives (-1 + 3) %
    // 3 = 2, the last widget.
    const qsizetype target = ((next ? index + 1 : index - 1) % count + count) % count;
    list.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace lumen
