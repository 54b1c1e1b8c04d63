#include "SheetScrollArea.h"

#include "ui/sheets/SheetFrame.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace lumen {

SheetScrollArea::SheetScrollArea(int maximumHeight, QWidget *parent)
    : QScrollArea(parent)
    , m_limit(maximumHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMaximumHeight(maximumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
}

QSize SheetScrollArea::sizeHint() const
{
    QWidget *inner = widget();
    if (!inner)
        return {0, 0};
    // The content wraps its text to the width it gets, so its height is asked for that width.
    // Before the first layout pass the viewport has no real width yet; a sheet's content column is
    // the widest it can become.
    const int width = viewport()->width() > 100 ? viewport()->width() : SheetFrame::sheetWidth - 40;
    const int wanted = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    return {inner->sizeHint().width(), std::min(wanted, m_limit)};
}

void SheetScrollArea::setContent(QWidget *content)
{
    setWidget(content);
    content->installEventFilter(this);
}

bool SheetScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's layout measures itself when this request is handled, after the filter; the
    // sheet's own request, posted now, comes after that.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int SheetScrollArea::heightForWidth(int width) const
{
    QWidget *inner = widget();
    if (!inner)
        return 0;
    const int wanted = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    return std::min(wanted, m_limit);
}

} // namespace lumen
