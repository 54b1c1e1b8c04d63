#include "MediaStrip.h"

#include "MediaThumb.h"

#include "ui/controls/KeyboardFocus.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

// The thumbnails' parent inside the scroll area: a list to screen readers, the thumbnails its items.
class MediaStripRow final : public QWidget
{
    Q_OBJECT

public:
    explicit MediaStripRow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setAccessibleName(u"Medien"_s);
        setAccessibleDescription(
            u"Pfeiltasten: anderes Medium · Leertaste: auswählen · Alt+Pfeiltasten: verschieben · Entf: entfernen"_s);
    }
};

namespace {

constexpr int edgeZone = 24;  // the pointer this near the row's visible edge scrolls it while dragging
constexpr int scrollStep = 6; // pixels per tick of that scrolling
constexpr int dropMarkerWidth = 3;
constexpr int dropMarkerOverhang = 3; // above and below the pictures, so it shows beside the dragged copy

class RowAccessible final : public QAccessibleWidget
{
public:
    explicit RowAccessible(QWidget *row)
        : QAccessibleWidget(row, QAccessible::List)
    {}
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() &&
        className == QLatin1StringView(MediaStripRow::staticMetaObject.className()))
        return new RowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// As wide as the row of thumbnails, narrower when there is less room, and then it scrolls. It is as
// tall as a thumbnail, plus the scroll bar while there is one.
class RowScroller final : public QScrollArea
{
public:
    explicit RowScroller(QWidget *parent = nullptr)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // No Tab stop of its own: the thumbnails are the stops, and it scrolls to the focused one.
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        return {widget() ? widget()->sizeHint().width() : 0, height()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {MediaThumb::cell, height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A thumbnail more or less: the strip's layout asks for this width again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    [[nodiscard]] int height() const
    {
        const QScrollBar *bar = horizontalScrollBar();
        return MediaThumb::cell + (bar->maximum() > 0 ? bar->sizeHint().height() : 0);
    }
};

// The bar in the gap where a dragged thumbnail would land.
class DropMarker final : public QWidget
{
public:
    explicit DropMarker(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(T::lavender);
        painter.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }
};

// The add button: a dashed square the size of a thumbnail with a "+", named for screen readers. As a
// QAbstractButton without a class of its own, Qt's accessible push button serves it.
class AddTile final : public QAbstractButton
{
public:
    explicit AddTile(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        const QString name = u"Medien hinzufügen …"_s;
        setAccessibleName(name);
        setToolTip(name);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(MediaThumb::cell, MediaThumb::cell);
        setAttribute(Qt::WA_Hover);
    }

    void takeFocus(bool byKeyboard)
    {
        setFocus(Qt::OtherFocusReason);
        m_keyboardFocus = byKeyboard;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal m = MediaThumb::margin;
        const QRectF frame = QRectF(rect()).adjusted(m, m, -m, -m);
        const bool hover = underMouse() && isEnabled();
        if (isDown())
            painter.setOpacity(0.8);
        painter.setBrush(hover ? T::button : Theme::withOpacity(T::button, 0.5));
        QPen dashes(Theme::withOpacity(Qt::white, hover ? 0.32 : 0.2), 1);
        dashes.setDashPattern({3, 3});
        painter.setPen(dashes);
        const qreal r = MediaThumb::radius;
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
        painter.setPen(QPen(hover ? T::text : T::grey, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = frame.center();
        constexpr qreal arm = 7;
        painter.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
        painter.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        painter.setOpacity(1);
        if (m_keyboardFocus && hasFocus())
            LumenStyle::drawFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r + m - 1);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        controls::noteFocusIn(m_keyboardFocus, event->reason());
        QAbstractButton::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        update();
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

MediaStrip::MediaStrip(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new RowScroller)
    , m_row(new MediaStripRow)
    , m_rowLayout(new QHBoxLayout(m_row))
    , m_add(new AddTile)
    , m_ghost(new QLabel(this))
    , m_dropMarker(new DropMarker(this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0); // the thumbnails' own margins make the gap
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    // setWidget gives the row a background of its own; it lies on the card's.
    m_row->setAutoFillBackground(false);
    m_scroll->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 0, Qt::AlignTop);
    layout->addWidget(m_add, 0, Qt::AlignTop);
    layout->addStretch(1);
    connect(m_add, &QAbstractButton::clicked, this, &MediaStrip::addRequested);

    m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ghost->hide();
    m_autoScroll.setInterval(16);
    connect(&m_autoScroll, &QTimer::timeout, this, &MediaStrip::scrollWhileDragging);
}

MediaThumb *MediaStrip::thumb(int index) const
{
    return index >= 0 && index < m_thumbs.size() ? m_thumbs.at(index) : nullptr;
}

void MediaStrip::adopt(MediaThumb *thumb)
{
    // The thumbnail's place is read when it reports, as the same widget shows another medium after
    // the owner moves or removes one.
    connect(thumb, &QAbstractButton::clicked, this,
            [this, thumb] { Q_EMIT selectRequested(thumb->index()); });
    connect(thumb, &MediaThumb::stepRequested, this,
            [this, thumb](MediaThumb::Step step) { stepFocus(thumb->index(), step); });
    connect(thumb, &MediaThumb::shiftRequested, this,
            [this, thumb](int delta) { shift(thumb->index(), delta); });
    connect(thumb, &MediaThumb::removeRequested, this, [this, thumb] { requestRemoval(thumb); });
    connect(thumb, &MediaThumb::focusEntered, this, [this, thumb] {
        setTabStop(thumb->index());
        revealLater(thumb->index());
    });
    connect(thumb, &MediaThumb::dragStarted, this, [this, thumb](QPoint at) { startDrag(thumb, at); });
    connect(thumb, &MediaThumb::dragMoved, this, [this, thumb](QPoint at) { followDrag(thumb, at); });
    connect(thumb, &MediaThumb::dragEnded, this, &MediaStrip::finishDrag);
}

void MediaStrip::setItems(const QList<Item> &items)
{
    const int n = int(items.size());
    // Where the focus should be afterwards: where a request from the row points, else where it is.
    QWidget *focus = window()->focusWidget();
    const bool focusInside = focus && isAncestorOf(focus);
    std::optional<int> focusIndex;
    bool byKeyboard = false;
    if (auto *focused = qobject_cast<MediaThumb *>(focus); focused && m_thumbs.contains(focused)) {
        focusIndex = focused->index();
        byKeyboard = focused->showsFocusRing();
    }
    if (m_focusAfter) {
        focusIndex = m_focusAfter;
        byKeyboard = m_focusAfterByKeyboard;
        m_focusAfter.reset();
    }
    if (m_dragFrom >= n)
        finishDrag(false);

    const bool added = m_thumbs.size() < n;
    while (m_thumbs.size() < n) {
        auto *thumb = new MediaThumb(m_row);
        adopt(thumb);
        m_rowLayout->insertWidget(int(m_thumbs.size()), thumb);
        m_thumbs.append(thumb);
    }
    if (added)
        keepTabOrder();
    const QList<MediaThumb *> gone = m_thumbs.mid(n);
    m_thumbs.resize(n);
    for (int i = 0; i < n; ++i) {
        const Item &item = items.at(i);
        MediaThumb *thumb = m_thumbs.at(i);
        thumb->setPlace(i, n);
        thumb->setMedium(item.preview, item.name, item.isVideo, item.missing);
        thumb->setSelected(i == m_selected);
    }
    m_scroll->setVisible(n > 0);
    // The focus moves first, so taking the spare thumbnails away never sends it wandering.
    if (focusInside && focusIndex) {
        if (n > 0)
            m_thumbs.at(std::clamp(*focusIndex, 0, n - 1))->takeFocus(byKeyboard);
        else if (m_canAdd)
            static_cast<AddTile *>(m_add)->takeFocus(byKeyboard);
    }
    for (MediaThumb *thumb : gone) {
        thumb->disconnect(this);
        m_rowLayout->removeWidget(thumb);
        thumb->hide();
        // Later: the request that led here may come from inside this very thumbnail's event handler.
        thumb->deleteLater();
    }
    if (!focusInside || !focusIndex)
        setTabStop(m_selected >= 0 && m_selected < n ? m_selected
                                                     : std::clamp(m_tabStop, 0, std::max(0, n - 1)));
    else
        setTabStop(std::clamp(*focusIndex, 0, std::max(0, n - 1)));
}

void MediaStrip::keepTabOrder()
{
    // A new widget joins the end of its window's focus chain, behind everything else. The add button
    // was made with the strip and sits where the row belongs: the thumbnails go in front of it.
    QWidget::setTabOrder(m_add, m_thumbs.first());
    for (int i = 1; i < m_thumbs.size(); ++i)
        QWidget::setTabOrder(m_thumbs.at(i - 1), m_thumbs.at(i));
    QWidget::setTabOrder(m_thumbs.last(), m_add);
}

void MediaStrip::setSelected(int index)
{
    const bool changed = index != m_selected;
    m_selected = index;
    for (int i = 0; i < m_thumbs.size(); ++i)
        m_thumbs.at(i)->setSelected(i == index);
    const bool valid = index >= 0 && index < m_thumbs.size();
    // Tab comes back to the selected medium, unless the user is moving about the row right now.
    QWidget *focus = window()->focusWidget();
    const bool focusInRow = focus && m_row->isAncestorOf(focus);
    if (valid && !focusInRow)
        setTabStop(index);
    if (valid && changed)
        revealLater(index);
}

void MediaStrip::setCanAdd(bool canAdd)
{
    m_canAdd = canAdd;
    m_add->setVisible(canAdd);
}

void MediaStrip::setTabStop(int index)
{
    m_tabStop = index;
    // One Tab stop in the row; the arrows move within it. A click still focuses any thumbnail.
    for (int i = 0; i < m_thumbs.size(); ++i)
        m_thumbs.at(i)->setFocusPolicy(i == index ? Qt::StrongFocus : Qt::ClickFocus);
}

void MediaStrip::revealLater(int index)
{
    // After the row has laid out the thumbnails it was just given.
    QTimer::singleShot(0, this, [this, index] {
        if (MediaThumb *thumb = this->thumb(index))
            m_scroll->ensureWidgetVisible(thumb, 0, 0);
    });
}

void MediaStrip::stepFocus(int from, MediaThumb::Step step)
{
    const int n = count();
    int to = from;
    switch (step) {
    case MediaThumb::Step::previous:
        to = std::max(0, from - 1);
        break;
    case MediaThumb::Step::next:
        to = std::min(n - 1, from + 1);
        break;
    case MediaThumb::Step::first:
        to = 0;
        break;
    case MediaThumb::Step::last:
        to = n - 1;
        break;
    }
    m_focusAfter.reset();
    if (to != from && to >= 0)
        m_thumbs.at(to)->takeFocus(true);
}

void MediaStrip::shift(int from, int delta)
{
    const int to = from + delta;
    if (from < 0 || to < 0 || to >= count())
        return;
    m_focusAfter = to;
    m_focusAfterByKeyboard = true;
    Q_EMIT moveRequested(from, to);
}

void MediaStrip::requestRemoval(MediaThumb *thumb)
{
    const int index = thumb->index();
    if (index < 0 || index >= count())
        return;
    if (thumb->hasFocus()) {
        m_focusAfter = index;
        m_focusAfterByKeyboard = thumb->showsFocusRing();
    }
    Q_EMIT removeRequested(index);
}

int MediaStrip::dropIndex() const
{
    if (m_dragFrom < 0 || m_dropGap < 0)
        return -1;
    const int to = indexAfterMove(m_dragFrom, m_dropGap);
    return to == m_dragFrom ? -1 : to;
}

bool MediaStrip::showsDropPlace() const
{
    return m_dropMarker->isVisible();
}

void MediaStrip::startDrag(MediaThumb *thumb, QPoint pressedAt)
{
    m_dragFrom = thumb->index();
    m_dragGrab = pressedAt;
    // A copy of the thumbnail follows the pointer; the thumbnail itself stays, faint, where it was.
    // Drawn without a background (grab() would fill the margins), then made a little translucent.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(thumb->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    thumb->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPixmap ghost(picture.size());
    ghost.setDevicePixelRatio(ratio);
    ghost.fill(Qt::transparent);
    {
        QPainter painter(&ghost);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, picture);
    }
    thumb->setLifted(true);
    m_ghost->setPixmap(ghost);
    m_ghost->resize(thumb->size());
    m_ghost->raise();
    m_ghost->show();
}

void MediaStrip::followDrag(MediaThumb *thumb, QPoint at)
{
    if (m_dragFrom < 0)
        return;
    m_dragPointer = thumb->mapTo(m_scroll->viewport(), at);
    placeDropMarker();
    const int x = m_dragPointer.x();
    const int width = m_scroll->viewport()->width();
    m_scrollDirection = x < edgeZone ? -1 : x > width - edgeZone ? 1 : 0;
    if (m_scrollDirection != 0 && !m_autoScroll.isActive())
        m_autoScroll.start();
    else if (m_scrollDirection == 0)
        m_autoScroll.stop();
}

void MediaStrip::scrollWhileDragging()
{
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before + m_scrollDirection * scrollStep);
    if (bar->value() == before)
        m_autoScroll.stop();
    placeDropMarker();
}

void MediaStrip::placeDropMarker()
{
    const int n = count();
    if (m_dragFrom < 0 || m_dragFrom >= n)
        return;
    const QPoint inRow = m_row->mapFrom(m_scroll->viewport(), m_dragPointer);
    // The gap before the first thumbnail whose middle the pointer has not passed.
    int gap = 0;
    for (int i = 0; i < n; ++i) {
        if (m_thumbs.at(i)->geometry().center().x() < inRow.x())
            gap = i + 1;
    }
    m_dropGap = gap;

    const QPoint inStrip = m_scroll->viewport()->mapTo(this, m_dragPointer);
    const int top = m_thumbs.at(m_dragFrom)->mapTo(this, QPoint(0, 0)).y();
    m_ghost->move(inStrip.x() - m_dragGrab.x(), top);

    if (dropIndex() < 0) {
        m_dropMarker->hide();
        return;
    }
    // The thumbnails touch, so the boundary between two cells is the middle of the visible gap. The
    // bar lies over the copy that follows the pointer, kept within the part of the row in view.
    const int boundary = gap < n ? m_thumbs.at(gap)->x() : m_thumbs.at(n - 1)->geometry().right() + 1;
    const QRect visible(m_scroll->viewport()->mapTo(this, QPoint(0, 0)), m_scroll->viewport()->size());
    const int x = std::clamp(m_row->mapTo(this, QPoint(boundary, 0)).x() - dropMarkerWidth / 2,
                             visible.left(), std::max(visible.left(), visible.right() + 1 - dropMarkerWidth));
    m_dropMarker->setGeometry(x, top + MediaThumb::margin - dropMarkerOverhang, dropMarkerWidth,
                              MediaThumb::side + 2 * dropMarkerOverhang);
    m_dropMarker->raise();
    m_dropMarker->show();
}

void MediaStrip::finishDrag(bool dropped)
{
    const int from = m_dragFrom;
    const int to = dropIndex();
    MediaThumb *dragged = thumb(from);
    m_autoScroll.stop();
    m_dropMarker->hide();
    m_ghost->hide();
    m_ghost->clear();
    m_dragFrom = -1;
    m_dropGap = -1;
    if (dragged)
        dragged->setLifted(false);
    if (!dropped || from < 0 || to < 0)
        return;
    // The pressed thumbnail took the focus; it follows the medium to its new place.
    if (dragged && dragged->hasFocus()) {
        m_focusAfter = to;
        m_focusAfterByKeyboard = false;
    }
    Q_EMIT moveRequested(from, to);
}

} // namespace lumen

#include "MediaStrip.moc"
