#include "CalendarView.h"

#include "CalendarCard.h"
#include "CalendarDays.h"
#include "CardThumbnails.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString customerIdentity(const CalendarPost &post)
{
    return post.customerId ? post.customerId->toString() : u"name:"_s + post.customerName;
}

} // namespace

CalendarView::CalendarView(CardThumbnails &thumbnails, std::function<QDateTime()> clock, QWidget *parent)
    : QWidget(parent)
    , m_thumbnails(thumbnails)
    , m_clock(std::move(clock))
{
    // The view itself takes the focus for its slot cursor: an empty slot is where a new post goes.
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_thumbnails, &CardThumbnails::ready, this, [this](const QString &medium) {
        for (CalendarCard *card : std::as_const(m_cards)) {
            if (card->post().firstMedium == medium)
                card->setPicture(m_thumbnails.picture(medium));
        }
    });
}

QString CalendarView::identity(const CalendarPost &post)
{
    if (post.entryId)
        return post.entryId->toString();
    return u"service:"_s + post.servicePostId + u'@' + post.when.toString(Qt::ISODate);
}

void CalendarView::setDays(QDate first, int count)
{
    if (first == m_first && count == m_count)
        return;
    m_first = first;
    m_count = count;
    // A few thousand posts are put on their days by comparing instants; converting each to local
    // time asks the C library for the zone every time.
    m_dayStarts.clear();
    for (int i = 0; i <= count; ++i)
        m_dayStarts.append(QDateTime(first.addDays(i), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    if (!m_slot.isValid() || m_slot.date() < first || m_slot.date() >= first.addDays(count)) {
        const QDateTime local = now().toLocalTime();
        const QDate day = local.date() >= first && local.date() < first.addDays(count) ? local.date() : first;
        setSlot(QDateTime(day, QTime(qBound(0, local.time().hour() + 1, 23), 0), Qt::LocalTime));
    }
    rebuild();
}

void CalendarView::setColors(const CustomerColors &colors)
{
    m_colors = colors;
    for (CalendarCard *card : std::as_const(m_cards))
        card->setPost(card->post(), m_colors.colorFor(card->post()));
}

void CalendarView::setPosts(const QList<CalendarPost> &posts)
{
    m_posts = posts;
    // A post being moved stays while the keyboard carries it through other days than its own.
    QSet<QString> present;
    for (const CalendarPost &p : std::as_const(m_posts))
        present.insert(identity(p));
    bool carried = false;
    for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it) {
        if (!present.contains(it.key()) && m_pending.contains(it.key())) {
            m_posts.append(it.value());
            carried = true;
        }
    }
    if (carried)
        std::stable_sort(m_posts.begin(), m_posts.end(),
                         [](const CalendarPost &a, const CalendarPost &b) { return a.when < b.when; });
    rebuild();
}

QDateTime CalendarView::shownWhen(int index) const
{
    const CalendarPost &post = m_posts.at(index);
    return m_pending.value(identity(post), post.when);
}

int CalendarView::dayOf(const QDateTime &whenUtc) const
{
    const qint64 ms = whenUtc.toMSecsSinceEpoch();
    const auto after = std::upper_bound(m_dayStarts.cbegin(), m_dayStarts.cend(), ms);
    if (after == m_dayStarts.cbegin() || after == m_dayStarts.cend())
        return -1;
    return int(after - m_dayStarts.cbegin()) - 1;
}

CalendarCard::Size CalendarView::cardSize() const
{
    return CalendarCard::Size::full;
}

void CalendarView::rebuild()
{
    // Posts of one customer less than an hour apart (posts() come ordered by time).
    QSet<QString> crowded;
    QHash<QString, int> lastOfCustomer;
    for (int i = 0; i < m_posts.size(); ++i) {
        const QString customer = customerIdentity(m_posts.at(i));
        if (const auto it = lastOfCustomer.constFind(customer); it != lastOfCustomer.cend()) {
            const CalendarPost &before = m_posts.at(*it);
            if (qAbs(before.when.secsTo(m_posts.at(i).when)) <= 3600) {
                crowded.insert(identity(before));
                crowded.insert(identity(m_posts.at(i)));
            }
        }
        lastOfCustomer.insert(customer, i);
    }

    QList<int> shown = shownPosts();
    std::stable_sort(shown.begin(), shown.end(), [this](int a, int b) { return shownWhen(a) < shownWhen(b); });
    QHash<QString, CalendarCard *> before = std::move(m_cards);
    m_cards.clear();
    m_order.clear();
    // A post keeps its card, so the keyboard focus stays on the post it was on.
    QList<int> needCard;
    for (int index : shown) {
        const QString key = identity(m_posts.at(index));
        if (CalendarCard *card = before.take(key)) {
            m_cards.insert(key, card);
        } else {
            needCard.append(index);
        }
    }
    for (CalendarCard *card : std::as_const(before)) {
        if (card->hasFocus())
            setFocus(Qt::OtherFocusReason);
        card->hide();
        m_spare.append(card);
    }
    for (int index : std::as_const(needCard)) {
        CalendarCard *card = nullptr;
        if (!m_spare.isEmpty()) {
            card = m_spare.takeLast();
        } else {
            card = new CalendarCard(this);
            card->installEventFilter(this);
            connect(card, &CalendarCard::doubleClicked, this, [this, card] { Q_EMIT openRequested(card->post()); });
        }
        m_cards.insert(identity(m_posts.at(index)), card);
    }
    const CalendarCard::Size size = cardSize();
    for (int index : std::as_const(shown)) {
        const CalendarPost &post = m_posts.at(index);
        const QString key = identity(post);
        CalendarCard *card = m_cards.value(key);
        card->setPost(post, m_colors.colorFor(post));
        card->setSize(size);
        card->setPending(m_pending.contains(key) ? std::optional(m_pending.value(key)) : std::nullopt);
        card->setWaiting(m_waiting.contains(key));
        card->setCrowded(crowded.contains(key));
        card->setPicture(m_thumbnails.picture(post.firstMedium));
        m_order.append(card);
    }
    placeCards();
    QWidget *previous = this;
    for (CalendarCard *card : std::as_const(m_order)) {
        card->show();
        setTabOrder(previous, card);
        previous = card;
    }
    update();
}

QList<CalendarCard *> CalendarView::cards() const
{
    return m_order;
}

CalendarCard *CalendarView::cardFor(const CalendarPost &post) const
{
    return m_cards.value(identity(post));
}

void CalendarView::setSlot(const QDateTime &local)
{
    if (!local.isValid() || local == m_slot)
        return;
    m_slot = local;
    setAccessibleDescription(u"Freie Zeit für einen neuen Beitrag: "_s + CalendarDays::dayAndTime(local.toUTC()) +
                             u" – Eingabetaste legt ihn an"_s);
    update();
}

void CalendarView::moveFinished(const CalendarPost &post)
{
    const QString key = identity(post);
    m_waiting.remove(key);
    if (CalendarCard *card = m_cards.value(key))
        card->setWaiting(false);
}

void CalendarView::setPending(const QString &key, std::optional<QDateTime> whenUtc)
{
    if (whenUtc) {
        m_pending.insert(key, *whenUtc);
        for (const CalendarPost &post : std::as_const(m_posts)) {
            if (identity(post) == key)
                m_carried.insert(key, post);
        }
    } else {
        m_pending.remove(key);
        m_carried.remove(key);
    }
    rebuild();
}

void CalendarView::follow(const QString &key, const QDateTime &whenUtc)
{
    const QDate day = whenUtc.toLocalTime().date();
    if (day < m_first || day >= m_first.addDays(m_count))
        Q_EMIT followRequested(day);
    if (CalendarCard *card = m_cards.value(key))
        card->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void CalendarView::nudge(CalendarCard *card, int days, int minutes)
{
    if (!card || !card->post().movable() || card->waiting())
        return;
    // A day keeps the wall-clock time, also over the change to or from summer time.
    QDateTime target = card->shownWhen();
    if (days != 0) {
        const QDateTime local = target.toLocalTime();
        target = QDateTime(local.date().addDays(days), local.time(), Qt::LocalTime).toUTC();
    }
    target = target.addSecs(qint64(minutes) * 60);
    const QString key = identity(card->post());
    setPending(key, target == card->post().when ? std::nullopt : std::optional(target));
    follow(key, target);
}

void CalendarView::confirmPending(CalendarCard *card)
{
    const CalendarPost post = card->post();
    const std::optional<QDateTime> target = card->pending();
    if (!target)
        return;
    const QString key = identity(post);
    m_pending.remove(key);
    m_carried.remove(key);
    requestMove(post, *target);
}

void CalendarView::requestMove(const CalendarPost &post, const QDateTime &whenUtc)
{
    m_waiting.insert(identity(post));
    rebuild();
    Q_EMIT moveRequested(post, whenUtc);
}

void CalendarView::focusNeighbour(CalendarCard *from, int step)
{
    if (m_order.isEmpty())
        return;
    const qsizetype at = m_order.indexOf(from);
    const qsizetype next = at < 0 ? (step > 0 ? 0 : m_order.size() - 1) : qBound<qsizetype>(0, at + step, m_order.size() - 1);
    m_order.at(next)->setFocus(Qt::TabFocusReason);
}

void CalendarView::keyPressEvent(QKeyEvent *event)
{
    auto *card = qobject_cast<CalendarCard *>(QApplication::focusWidget());
    if (card && card->parentWidget() != this)
        card = nullptr;
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (card && arrow && event->modifiers() == Qt::AltModifier) {
        const int days = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int minutes = key == Qt::Key_Up ? -snapMinutes : key == Qt::Key_Down ? snapMinutes : 0;
        nudge(card, days, minutes);
        return;
    }
    if (arrow && event->modifiers() == Qt::NoModifier) {
        if (card) {
            focusNeighbour(card, key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
        } else {
            setSlot(stepSlot(m_slot, key));
        }
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (card && card->pending())
            confirmPending(card);
        else if (card)
            Q_EMIT openRequested(card->post());
        else if (m_slot.isValid())
            Q_EMIT newPostRequested(m_slot.toUTC());
        return;
    }
    if (key == Qt::Key_Escape && card && card->pending()) {
        const CalendarPost post = card->post();
        setPending(identity(post), std::nullopt);
        follow(identity(post), post.when);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CalendarView::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<CalendarCard *>(watched);
    if (!card || card->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        Q_EMIT cardFocused(card);
        break;
    case QEvent::ContextMenu:
        cardMenu(card, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && dragsCards() && card->post().movable() && !card->waiting())
            m_drag = {card, card->mapToParent(mouse->position().toPoint()), mouse->position().toPoint(), false};
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag.card != card || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint at = card->mapToParent(mouse->position().toPoint());
        if (!m_drag.started && (at - m_drag.pressed).manhattanLength() < QApplication::startDragDistance())
            break;
        m_drag.started = true;
        const QDateTime slot = slotAt(at - m_drag.grip + QPoint(2, 0));
        if (slot.isValid()) {
            const QDateTime target = slot.toUTC();
            setPending(identity(card->post()), target == card->post().when ? std::nullopt : std::optional(target));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_drag.card != card)
            break;
        const bool dragged = m_drag.started;
        m_drag = {};
        if (!dragged)
            break;
        // Dropping is confirming; dropped where it was, nothing moves.
        if (CalendarCard *moved = m_cards.value(identity(card->post())); moved && moved->pending())
            confirmPending(moved);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarView::mousePressEvent(QMouseEvent *event)
{
    const QDateTime slot = slotAt(event->position().toPoint());
    if (slot.isValid())
        setSlot(slot);
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QDateTime slot = slotAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && slot.isValid())
        Q_EMIT newPostRequested(slot.toUTC());
}

void CalendarView::contextMenuEvent(QContextMenuEvent *event)
{
    QDateTime slot = m_slot;
    if (event->reason() == QContextMenuEvent::Mouse)
        slot = slotAt(event->pos());
    if (!slot.isValid())
        return;
    setSlot(slot);
    slotMenu(slot, event->globalPos());
}

void CalendarView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void CalendarView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CalendarView::cardMenu(CalendarCard *card, const QPoint &globalPos)
{
    // popup(), not exec(): no event loop of its own while the menu is open.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const CalendarPost post = card->post();
    QAction *open = menu->addAction(u"Details öffnen"_s);
    open->setEnabled(post.entryId.has_value());
    connect(open, &QAction::triggered, this, [this, post] { Q_EMIT openRequested(post); });
    QAction *move = menu->addAction(u"Verschieben …"_s);
    move->setEnabled(post.movable() && !card->waiting());
    connect(move, &QAction::triggered, this, [this, post] { Q_EMIT moveDialogRequested(post); });
    menu->popup(globalPos);
}

void CalendarView::slotMenu(const QDateTime &slot, const QPoint &globalPos)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *create = menu->addAction(u"Neuer Beitrag hier"_s);
    connect(create, &QAction::triggered, this, [this, slot] { Q_EMIT newPostRequested(slot.toUTC()); });
    menu->popup(globalPos);
}

} // namespace lumen
