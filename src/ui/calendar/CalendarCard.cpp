#include "CalendarCard.h"

#include "CalendarDays.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHash>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString firstWords(const QString &text)
{
    // One line of the text, simplified; the card elides what does not fit.
    QString line = text.section(u'\n', 0, 0, QString::SectionSkipEmpty).simplified();
    return line.left(80);
}

class CardAccessible final : public QAccessibleWidget
{
public:
    explicit CardAccessible(CalendarCard *card)
        : QAccessibleWidget(card, QAccessible::Button)
    {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            Q_EMIT static_cast<CalendarCard *>(widget())->doubleClicked();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *cardFactory(const QString &className, QObject *object)
{
    if (className == u"lumen::CalendarCard"_s && object && object->isWidgetType())
        return new CardAccessible(static_cast<CalendarCard *>(object));
    return nullptr;
}

// A channel's mark, drawn once per state and scale: hundreds of cards each draw several, and a
// stroked circle is mostly curve flattening.
const QPixmap &markPicture(CalendarPost::State state, qreal ratio)
{
    static QHash<std::pair<int, int>, QPixmap> drawn;
    const std::pair<int, int> key{int(state), qRound(ratio * 100)};
    auto it = drawn.find(key);
    if (it != drawn.end())
        return *it;
    constexpr qreal dot = 6;
    QPixmap pixmap(QSize(qCeil(dot * ratio), qCeil(dot * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, 0, dot, dot);
    if (state == CalendarPost::State::planned) {
        painter.setPen(QPen(T::text, 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mark.adjusted(0.6, 0.6, -0.6, -0.6));
    } else {
        painter.setPen(state == CalendarPost::State::sent ? QPen(Qt::NoPen) : QPen(T::text, 1));
        painter.setBrush(CalendarCard::markColor(state));
        painter.drawEllipse(state == CalendarPost::State::sent ? mark : mark.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.end();
    return *drawn.insert(key, pixmap);
}

} // namespace

void CalendarCard::installAccessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(cardFactory);
    }
}

CalendarCard::CalendarCard(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CalendarCard::setPost(const CalendarPost &post, const QColor &color)
{
    if (post == m_post && color == m_color)
        return;
    m_post = post;
    m_color = color;
    m_shownLocal = shownWhen().toLocalTime();
    m_firstWords = firstWords(post.text);
    m_picture = {};
    setAccessibleName(CalendarDays::accessibleName(post));
    describe();
    update();
}

void CalendarCard::setSize(Size size)
{
    if (m_size != size) {
        m_size = size;
        update();
    }
}

void CalendarCard::setPending(std::optional<QDateTime> whenUtc)
{
    if (m_pending == whenUtc)
        return;
    m_pending = std::move(whenUtc);
    m_shownLocal = shownWhen().toLocalTime();
    describe();
    update();
}

void CalendarCard::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    describe();
    update();
}

void CalendarCard::setCrowded(bool crowded)
{
    if (m_crowded == crowded)
        return;
    m_crowded = crowded;
    describe();
    update();
}

void CalendarCard::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

QString CalendarCard::description() const
{
    QStringList parts;
    if (m_pending)
        parts.append(u"Wird verschoben auf "_s + CalendarDays::dayAndTime(*m_pending) +
                     u" – Eingabetaste bestätigt, Escape bricht ab"_s);
    if (m_waiting)
        parts.append(u"Wird verschoben …"_s);
    if (m_crowded)
        parts.append(u"Weniger als eine Stunde neben einem anderen Beitrag desselben Kunden"_s);
    if (m_post.movable() && !m_pending && !m_waiting)
        parts.append(u"Mit Alt und Pfeiltasten verschieben"_s);
    return parts.join(u". "_s);
}

void CalendarCard::describe()
{
    setAccessibleDescription(description());
    QStringList tip{m_firstWords};
    for (const auto &[channel, state] : m_post.channels)
        tip.append(displayName(channel) + u": "_s + CalendarPost::stateName(state));
    if (const QString more = description(); !more.isEmpty())
        tip.append(more);
    setToolTip(tip.join(u'\n'));
}

QColor CalendarCard::markColor(CalendarPost::State state)
{
    switch (state) {
    case CalendarPost::State::planned:
    case CalendarPost::State::sent:
        return T::text;
    case CalendarPost::State::failed:
        return QColor(255, 92, 92);
    case CalendarPost::State::interrupted:
        break;
    }
    return T::warn;
}

void CalendarCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_color;
    if (m_post.state() == CalendarPost::State::sent)
        fill = fill.darker(125); // what went out steps back behind what is still to come
    const bool moving = m_pending || m_waiting;
    painter.setPen(Qt::NoPen);
    painter.setBrush(moving ? Theme::withOpacity(fill, 0.55) : fill);
    painter.drawRoundedRect(box, 5, 5);
    if (m_crowded) {
        // An amber edge on the left: another post of this customer is close by.
        QPainterPath edge;
        edge.addRoundedRect(box, 5, 5);
        painter.save();
        painter.setClipPath(edge);
        painter.fillRect(QRectF(box.left(), box.top(), 4, box.height()), T::warn);
        painter.restore();
    }
    if (m_pending) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(T::text, 1.5, Qt::DashLine));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_keyboardFocus ? T::lavender : Theme::withOpacity(T::text, 0.6), 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }

    const qreal left = m_crowded ? 8 : 5;
    QRectF inner = box.adjusted(left, 2, -4, -2);
    // The picture on the right, when there is room for it.
    if (!m_picture.isNull() && m_size == Size::full && inner.width() >= 52 && inner.height() >= 26) {
        const qreal side = qMin<qreal>(inner.height() - 12, inner.width() >= 90 ? 28 : 18);
        const QRectF target(inner.right() - side, inner.top() + 1, side, side);
        const QSizeF source = m_picture.deviceIndependentSize();
        const qreal scale = qMax(side / source.width(), side / source.height());
        const QSizeF cut(side / scale, side / scale);
        const QRectF from(((source.width() - cut.width()) / 2) * m_picture.devicePixelRatio(),
                          ((source.height() - cut.height()) / 2) * m_picture.devicePixelRatio(),
                          cut.width() * m_picture.devicePixelRatio(), cut.height() * m_picture.devicePixelRatio());
        QPainterPath round;
        round.addRoundedRect(target, 3, 3);
        painter.save();
        painter.setClipPath(round);
        painter.drawPixmap(target, m_picture, from);
        painter.restore();
        inner.setRight(target.left() - 4);
    }

    // The channels' marks: a ring for planned, a filled dot for sent, red for failed, amber for
    // interrupted.
    const qreal dot = 6;
    const bool marksBelow = m_size == Size::full && inner.height() >= 30;
    // In a row beside the time, the time wins: a narrow month cell shows as many marks as leave
    // room for it (the card's name still lists every channel).
    constexpr qreal timeRoom = 30;
    int marks = int(m_post.channels.size());
    if (!marksBelow && inner.width() >= timeRoom + dot + 2)
        marks = qMin(marks, int((inner.width() - timeRoom) / (dot + 2)));
    const qreal marksWidth = marks * (dot + 2);
    QPointF at = marksBelow ? QPointF(inner.left(), inner.bottom() - dot - 1)
                            : QPointF(inner.right() - marksWidth + 2, inner.top() + (qMin<qreal>(inner.height(), 16) - dot) / 2);
    for (const auto &[channel, state] : m_post.channels.first(marks)) {
        painter.drawPixmap(at, markPicture(state, devicePixelRatioF()));
        at.rx() += dot + 2;
    }
    if (!marksBelow)
        inner.setRight(inner.right() - marksWidth - 2);

    // Too narrow for words (a column shared by several posts): the colour and the marks say it.
    if (inner.width() < 26)
        return;
    const QString time = m_shownLocal.time().toString(u"HH:mm"_s);
    painter.setPen(T::text);
    const QFont timeFont = Theme::font(10, QFont::DemiBold);
    const QFont textFont = Theme::font(10);
    if (m_size == Size::compact || inner.height() < 26) {
        painter.setFont(timeFont);
        const QFontMetricsF timeMetrics(timeFont);
        const qreal timeWidth = timeMetrics.horizontalAdvance(time) + 4;
        painter.drawText(QRectF(inner.left(), inner.top(), timeWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, time);
        painter.setFont(textFont);
        const QRectF words(inner.left() + timeWidth, inner.top(), inner.width() - timeWidth, 14);
        if (words.width() < 20)
            return;
        painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(textFont).elidedText(m_firstWords, Qt::ElideRight, words.width()));
        return;
    }
    painter.setFont(timeFont);
    QString head = time;
    if (m_waiting)
        head += u" …"_s;
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 13), Qt::AlignLeft | Qt::AlignTop,
                     QFontMetricsF(timeFont).elidedText(head, Qt::ElideRight, inner.width()));
    painter.setFont(textFont);
    const qreal wordsBottom = marksBelow ? inner.bottom() - dot - 2 : inner.bottom();
    const QRectF words(inner.left(), inner.top() + 13, inner.width(), qMax<qreal>(0, wordsBottom - inner.top() - 13));
    painter.drawText(words, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetricsF(textFont).elidedText(m_firstWords, Qt::ElideRight, words.width()));
}

void CalendarCard::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QWidget::focusInEvent(event);
    update();
}

void CalendarCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CalendarCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

} // namespace lumen
