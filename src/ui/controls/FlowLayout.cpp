/*
 * Lays children out in rows from left to right and starts a new row when the next one does not
 * fit. The wrapping is plain arithmetic on sizes: measure answers Qt's questions about size and
 * height, place yields the rectangles that setGeometry hands to the children. Both work on the
 * size hints of the items that are not empty, so hidden widgets leave no gap.
 */
#include "FlowLayout.h"

#include <QWidget>

namespace lumen {

// Widths 50, 60 and 40, all 26 high, with 120 available and spacing 6: the first two end at 116,
// the third would reach 162 and wraps to y = 32, so the result is 116 by 58. No items give 0 by 0.
QSize FlowLayout::measure(const QList<QSize> &idealSizes, std::optional<int> availableWidth, int spacing)
{
    const int available = availableWidth.value_or(openWidth);
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
    for (const QSize &ideal : idealSizes) {
        const int w = ideal.width();
        const int h = ideal.height();
        // The first item of a row is never wrapped, so one wider than the space stands alone
        // instead of leaving an empty row above it.
        if (x > 0 && x + w > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += w + spacing;
        rowHeight = qMax(rowHeight, h);
        // x already includes the gap after this item, which is not part of the row's width.
        widest = qMax(widest, x - spacing);
    }
    return {qMin(available, widest), y + rowHeight};
}

// The wrapping must stay in step with measure; if the two differed, the height promised by
// heightForWidth would not match the rows placed here. Items keep their ideal size and sit at the
// top of their row.
QList<QRect> FlowLayout::place(const QList<QSize> &idealSizes, const QRect &bounds, int spacing)
{
    const int left = bounds.x();
    const int right = bounds.x() + bounds.width(); // the edge itself, not QRect::right()
    int x = left;
    int y = bounds.y();
    int rowHeight = 0;
    QList<QRect> placed;
    placed.reserve(idealSizes.size());
    for (const QSize &ideal : idealSizes) {
        const int w = ideal.width();
        const int h = ideal.height();
        if (x > left && x + w > right) {
            y += rowHeight + spacing;
            x = left;
            rowHeight = 0;
        }
        placed.append(QRect(x, y, w, h));
        x += w + spacing;
        rowHeight = qMax(rowHeight, h);
    }
    return placed;
}

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt returns null once the list is empty, which ends the loop.
// Deleting a widget's item leaves the widget itself alone.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

// Qt walks a layout by counting up until it gets null, so an index past the end is an ordinary
// call.
QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::spacing() const
{
    return m_spacing;
}

void FlowLayout::setSpacing(int spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    invalidate();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Margins wider than the given width leave 0, not a negative space.
    const int available = qMax(0, width - m.left() - m.right());
    return measure(idealSizes(shownItems()), available, m_spacing).height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Without a given width the limit is openWidth, so the preferred size is a single row as long
    // as that fits.
    return measure(idealSizes(shownItems()), std::nullopt, m_spacing).grownBy(m);
}

QSize FlowLayout::minimumSize() const
{
    // Narrower than its widest child it cannot get; each child sits at least alone in a row.
    QSize least(0, 0);
    // Takes the largest width and the largest height separately: 80 by 20 and 50 by 30 give 80 by
    // 30.
    for (const QSize &ideal : idealSizes(shownItems()))
        least = least.expandedTo(ideal);
    return least.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Sizes and rectangles come from this one list, so index i means the same item in all three.
    const QList<QLayoutItem *> items = shownItems();
    const QList<QRect> placed = place(idealSizes(items), rect.marginsRemoved(contentsMargins()), m_spacing);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(placed[i]);
}

QList<QLayoutItem *> FlowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    shown.reserve(m_items.size());
    for (QLayoutItem *item : m_items) {
        // A widget item counts as empty while its widget is explicitly hidden.
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

QList<QSize> FlowLayout::idealSizes(const QList<QLayoutItem *> &items)
{
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem *item : items)
        sizes.append(item->sizeHint());
    return sizes;
}

} // namespace lumen
