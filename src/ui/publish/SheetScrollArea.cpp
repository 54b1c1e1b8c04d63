#include "SheetScrollArea.h"

#include "ui/sheets/SheetFrame.h"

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

} // namespace lumen
