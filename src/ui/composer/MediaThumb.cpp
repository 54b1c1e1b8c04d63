#include "MediaThumb.h"

#include "ui/controls/KeyboardFocus.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int removeSize = 18;
constexpr int removeInset = 3; // from the picture's corner
constexpr qreal playMarkSize = 18;
constexpr qreal warningSize = 20;

// The small round "×" in a thumbnail's corner. It takes no focus of its own (Delete does the same from
// the keyboard); screen readers find it as a push button inside the list item, named by the medium.
class RemoveControl final : public QAbstractButton
{
public:
    explicit RemoveControl(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(removeSize, removeSize);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Dark enough to read over a bright photo, lighter under the pointer.
        painter.setPen(QPen(Theme::withOpacity(Qt::white, 0.16), 1));
        painter.setBrush(underMouse() ? T::segment : Theme::withOpacity(T::well, 0.86));
        painter.drawEllipse(circle);
        painter.setPen(QPen(isDown() ? T::grey : T::text, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        constexpr qreal arm = 3.2;
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
    }
};

// A list item in the row: named by its place and file, described by its kind, selected while it is
// the medium being edited; pressing it selects it.
class MediaThumbAccessible final : public QAccessibleWidget
{
public:
    explicit MediaThumbAccessible(MediaThumb *thumb)
        : QAccessibleWidget(thumb, QAccessible::ListItem)
    {}

    MediaThumb *thumb() const { return static_cast<MediaThumb *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = thumb()->accessibleName();
            return name.isEmpty() ? thumb()->name() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = thumb()->isSelected();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (thumb()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            if (thumb()->isEnabled())
                thumb()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction())
            return {u"Space"_s};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() &&
        className == QLatin1StringView(MediaThumb::staticMetaObject.className()))
        return new MediaThumbAccessible(static_cast<MediaThumb *>(object));
    return nullptr;
}

} // namespace

MediaThumb::MediaThumb(QWidget *parent)
    : QAbstractButton(parent)
    , m_remove(new RemoveControl(this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(cell, cell);
    m_remove->move(margin + side - removeInset - removeSize, margin + removeInset);
    m_remove->hide();
    connect(m_remove, &QAbstractButton::clicked, this, &MediaThumb::removeRequested);
}

QString MediaThumb::accessibleNameFor(int index, int count, const QString &name)
{
    // One pass over the pattern: a "%1" in a file name stays as it is.
    return u"Medium %1 von %2: %3"_s.arg(QString::number(index + 1), QString::number(count), name);
}

QString MediaThumb::removeNameFor(const QString &name)
{
    return u"„%1“ entfernen"_s.arg(name);
}

QSize MediaThumb::sizeHint() const
{
    return {cell, cell};
}

QSize MediaThumb::minimumSizeHint() const
{
    return sizeHint();
}

void MediaThumb::setMedium(const QImage &preview, const QString &name, bool isVideo, bool missing)
{
    // The owner hands over the whole list on every change; an unchanged picture is not scaled again.
    if (preview.cacheKey() != m_preview.cacheKey() || preview.isNull() != m_preview.isNull()) {
        m_preview = preview;
        m_picture = QPixmap();
    }
    const bool changed = name != m_name || isVideo != m_video || missing != m_missing;
    m_name = name;
    m_video = isVideo;
    m_missing = missing;
    if (changed) {
        const QString kind = isVideo ? u"Video"_s : u"Bild"_s;
        setAccessibleDescription(missing ? kind + u", Datei fehlt oder ist beschädigt"_s : kind);
        setToolTip(missing ? name + u"\nDatei fehlt oder ist beschädigt"_s : name);
        const QString removeName = removeNameFor(name);
        m_remove->setAccessibleName(removeName);
        m_remove->setToolTip(removeName);
        setAccessibleName(accessibleNameFor(m_index, m_count, m_name));
    }
    update();
}

void MediaThumb::setPlace(int index, int count)
{
    if (index == m_index && count == m_count)
        return;
    m_index = index;
    m_count = count;
    // Sends the name change to screen readers itself.
    setAccessibleName(accessibleNameFor(m_index, m_count, m_name));
}

void MediaThumb::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void MediaThumb::setLifted(bool lifted)
{
    if (m_lifted == lifted)
        return;
    m_lifted = lifted;
    showRemoveWhenWanted();
    update();
}

bool MediaThumb::showsFocusRing() const
{
    return m_keyboardFocus && hasFocus();
}

void MediaThumb::takeFocus(bool byKeyboard)
{
    setFocus(Qt::OtherFocusReason);
    m_keyboardFocus = byKeyboard;
    update();
}

void MediaThumb::showRemoveWhenWanted()
{
    m_remove->setVisible((m_hovered || hasFocus()) && !m_dragging && !m_lifted && isEnabled());
}

QRectF MediaThumb::pictureRect() const
{
    return {qreal(margin), qreal(margin), qreal(side), qreal(side)};
}

const QPixmap &MediaThumb::picture(qreal devicePixelRatio)
{
    if (m_preview.isNull() || (!m_picture.isNull() && m_pictureRatio == devicePixelRatio))
        return m_picture;
    // The middle square of the preview, scaled once for this screen's pixel density.
    const int edge = std::min(m_preview.width(), m_preview.height());
    const QRect square((m_preview.width() - edge) / 2, (m_preview.height() - edge) / 2, edge, edge);
    const int pixels = qRound(side * devicePixelRatio);
    m_picture = QPixmap::fromImage(
        m_preview.copy(square).scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_picture.setDevicePixelRatio(devicePixelRatio);
    m_pictureRatio = devicePixelRatio;
    return m_picture;
}

void MediaThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = pictureRect();
    painter.save();
    if (m_lifted)
        painter.setOpacity(0.35);

    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, T::well);
    const QPixmap &shown = picture(devicePixelRatioF());
    if (!shown.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // A missing file's last picture stays faintly, so the user still recognises what was there.
        if (m_missing)
            painter.setOpacity(painter.opacity() * 0.3);
        painter.drawPixmap(frame.topLeft(), shown);
        painter.restore();
    } else if (!m_missing) {
        // No picture yet: the kind's symbol, quietly.
        const QRectF mark(frame.center() - QPointF(11, 11), QSizeF(22, 22));
        Theme::symbol(m_video ? Symbol::film : Symbol::photo, T::dim).paint(&painter, mark.toRect());
    }
    // A hairline keeps a dark picture apart from the dark card.
    painter.setPen(QPen(m_missing ? Theme::withOpacity(T::warn, 0.6) : T::line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    if (m_missing)
        paintWarning(painter, frame);
    else if (m_video)
        paintPlayMark(painter, frame);

    if (m_selected) {
        painter.setPen(QPen(T::lavender, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.restore();

    // Outside the picture, with a gap, so it reads apart from the selected outline.
    if (showsFocusRing())
        LumenStyle::drawFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                  radius + margin - 1);
}

void MediaThumb::paintPlayMark(QPainter &painter, const QRectF &frame) const
{
    const QRectF circle(frame.left() + 4, frame.bottom() - 4 - playMarkSize, playMarkSize, playMarkSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Qt::black, 0.55));
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    painter.setBrush(Qt::white);
    // The triangle's centre of mass on the circle's centre, so it looks centred.
    const QPointF triangle[] = {c + QPointF(-2.6, -4.2), c + QPointF(4.6, 0), c + QPointF(-2.6, 4.2)};
    painter.drawPolygon(triangle, 3);
}

void MediaThumb::paintWarning(QPainter &painter, const QRectF &frame) const
{
    // The exclamation mark in the warning colour, as an unanswered channel wears it in the results.
    const QRectF circle(frame.center() - QPointF(warningSize / 2, warningSize / 2),
                        QSizeF(warningSize, warningSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(T::warn);
    painter.drawEllipse(circle);
    painter.setPen(QPen(T::window, 1.8, Qt::SolidLine, Qt::RoundCap));
    const qreal x = circle.center().x();
    painter.drawLine(QPointF(x, circle.top() + warningSize * 0.27),
                     QPointF(x, circle.top() + warningSize * 0.56));
    painter.drawLine(QPointF(x, circle.top() + warningSize * 0.73),
                     QPointF(x, circle.top() + warningSize * 0.74));
}

bool MediaThumb::handlesKey(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::AltModifier)
        return key == Qt::Key_Left || key == Qt::Key_Right;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Escape:
        return m_dragging;
    default:
        return false;
    }
}

bool MediaThumb::event(QEvent *event)
{
    // Alt+Left is "back" and Delete a menu's shortcut elsewhere; on a focused thumbnail they are ours.
    if (event->type() == QEvent::ShortcutOverride && handlesKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void MediaThumb::keyPressEvent(QKeyEvent *event)
{
    if (!handlesKey(event)) {
        // Up and Down are not the row's; QAbstractButton would move the focus with them.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            event->ignore();
            return;
        }
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const bool alt = (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool later = event->key() == Qt::Key_Right;
        if (alt)
            Q_EMIT shiftRequested(later ? 1 : -1);
        else
            Q_EMIT stepRequested(later ? Step::next : Step::previous);
        break;
    }
    case Qt::Key_Home:
        Q_EMIT stepRequested(Step::first);
        break;
    case Qt::Key_End:
        Q_EMIT stepRequested(Step::last);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        Q_EMIT removeRequested();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        break;
    case Qt::Key_Escape:
        // The drag is called off; the moves and the release that follow do nothing.
        m_dragging = false;
        m_cancelled = true;
        setDown(false);
        showRemoveWhenWanted();
        Q_EMIT dragEnded(false);
        break;
    default:
        break;
    }
}

void MediaThumb::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QAbstractButton::focusInEvent(event);
    showRemoveWhenWanted();
    update();
    Q_EMIT focusEntered();
}

void MediaThumb::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    showRemoveWhenWanted();
    update();
}

void MediaThumb::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    showRemoveWhenWanted();
    QAbstractButton::enterEvent(event);
}

void MediaThumb::leaveEvent(QEvent *event)
{
    m_hovered = false;
    showRemoveWhenWanted();
    QAbstractButton::leaveEvent(event);
}

void MediaThumb::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_cancelled = false;
        m_pressedAt = event->position().toPoint();
    }
    QAbstractButton::mousePressEvent(event);
}

void MediaThumb::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    if (m_cancelled) {
        event->accept();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!m_dragging && (at - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // From here on it is a drag, not a click: the release will not select.
        m_dragging = true;
        setDown(false);
        showRemoveWhenWanted();
        Q_EMIT dragStarted(m_pressedAt);
    }
    if (m_dragging) {
        event->accept();
        Q_EMIT dragMoved(at);
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void MediaThumb::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    const bool dropped = m_dragging;
    m_pressed = false;
    m_dragging = false;
    m_cancelled = false;
    if (dropped)
        Q_EMIT dragMoved(event->position().toPoint());
    // Ends the button's own press; while it is not down (a drag, or one called off) that is no click.
    QAbstractButton::mouseReleaseEvent(event);
    if (dropped) {
        event->accept();
        showRemoveWhenWanted();
        Q_EMIT dragEnded(true);
    }
}

} // namespace lumen
