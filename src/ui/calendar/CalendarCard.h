#pragma once

#include "model/CalendarPost.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace lumen {

// One post in the calendar, a focusable control painted in its customer's colour: the time, the
// first words of its text, one mark per channel with that channel's state and a small picture of
// its first medium. A post waiting to move shows where it would go (dashed) or that the service is
// being asked; a post of the same customer within an hour of another has an amber edge. Its
// accessible name is what a screen reader says of the post, its description what the marks say.
class CalendarCard final : public QWidget
{
    Q_OBJECT

public:
    enum class Size { full, compact };

    explicit CalendarCard(QWidget *parent = nullptr);

    void setPost(const CalendarPost &post, const QColor &color);
    [[nodiscard]] const CalendarPost &post() const { return m_post; }
    void setSize(Size size);
    // Where the keyboard or a drag would move the post; nothing while it is not being moved.
    void setPending(std::optional<QDateTime> whenUtc);
    [[nodiscard]] const std::optional<QDateTime> &pending() const { return m_pending; }
    // The service is being asked to move the post.
    void setWaiting(bool waiting);
    [[nodiscard]] bool waiting() const { return m_waiting; }
    // Another post of the same customer lies within an hour.
    void setCrowded(bool crowded);
    [[nodiscard]] bool crowded() const { return m_crowded; }
    void setPicture(const QPixmap &picture);

    // The time the card is shown at: where it is being moved, else its own.
    [[nodiscard]] QDateTime shownWhen() const { return m_pending.value_or(m_post.when); }
    // The same in local time, kept: the week lays its cards out by it again on every resize.
    [[nodiscard]] const QDateTime &shownLocal() const { return m_shownLocal; }
    // The marks' words: crowding, a move on its way.
    [[nodiscard]] QString description() const;

    // Installs, once, what screen readers see of a card: a button named for its post, pressed to open
    // it.
    static void installAccessibility();

    // The colour of a channel's mark in a state.
    [[nodiscard]] static QColor markColor(CalendarPost::State state);

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void describe();

    CalendarPost m_post;
    QColor m_color;
    Size m_size = Size::full;
    std::optional<QDateTime> m_pending;
    QDateTime m_shownLocal;
    bool m_waiting = false;
    bool m_crowded = false;
    bool m_keyboardFocus = false;
    QPixmap m_picture;
    QString m_firstWords;
};

} // namespace lumen
