/*
 * Builds a row of equal-width option buttons on a painted track and keeps their selected,
 * available and focus states in step. User input travels upwards: an option's `clicked` or
 * `arrowPressed` reaches `Seg`, which finds the option's current index and emits `activated` or
 * moves the focus. State travels downwards: `setSelectedIndex` and `setOptionEnabled` write to the
 * options, which repaint from `Seg::look` and report the change to assistive tools. A click by
 * itself changes no selection.
 */
#include "Seg.h"

#include "ControlsAccessibility.h"
#include "KeyboardFocus.h"
#include "SegOption.h"

#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int optionTextSize = 11;
// Room beside the label in the size the option asks for; the option itself stretches.
constexpr int optionTextPadding = 10;
constexpr int optionMinimumTextPadding = 4;

int widestLabel(const QStringList &labels)
{
    // Measured in the selected (wider) weight, so selecting never asks for more room.
    const QFontMetrics metrics(Theme::font(optionTextSize, QFont::DemiBold));
    // Stays 0 for an empty list, so a `Seg` without options asks for just its track padding, 4
    // pixels wide.
    int widest = 0;
    for (const QString &label : labels)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    return widest;
}

} // namespace

// ---- SegOption ------------------------------------------------------------------------------------

SegOption::SegOption(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    controls::installAccessibility();
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(Seg::optionHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegOption::setSelected(bool selected)
{
    // `setSelectedIndex` calls this on every option; those whose state stays the same neither
    // repaint nor announce anything.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    // The state object marks which flags changed, not their new values, so `checked` is set here
    // on deselection too.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SegOption::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    setToolTip(Seg::look(m_selected, available).toolTip);
    // Like a disabled widget it leaves the focus chain, but it stays enabled so the tooltip shows.
    setFocusPolicy(available ? Qt::StrongFocus : Qt::NoFocus);
    // Losing the focus policy does not take away focus already held, so the option asks
    // `Seg::moveFocus` to pass it on. `m_available` must already be false here: `moveFocus` reads
    // it to decide whether to drop the focus when no other option can take it.
    if (!available && hasFocus())
        Q_EMIT arrowPressed(+1);
    update();
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool SegOption::showsFocusRing() const
{
    // The flag outlives a loss of focus, so that focus returning with the window can bring the
    // ring back; hence the extra `hasFocus()` test.
    return m_keyboardFocus && hasFocus();
}

QSize SegOption::sizeHint() const
{
    return {widestLabel({text()}) + 2 * optionTextPadding, Seg::optionHeight};
}

QSize SegOption::minimumSizeHint() const
{
    return {widestLabel({text()}) + 2 * optionMinimumTextPadding, Seg::optionHeight};
}

void SegOption::paintEvent(QPaintEvent *)
{
    const Seg::OptionLook look = Seg::look(m_selected, m_available);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    // The opacity dims fill and label together. It goes back to 1 before the focus ring, which is
    // drawn at full strength even on a dimmed option.
    painter.setOpacity(look.opacity);
    if (look.fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill);
        painter.drawRoundedRect(shape, Seg::optionRadius, Seg::optionRadius);
    }
    const QFont font = Theme::font(optionTextSize, look.weight);
    painter.setFont(font);
    painter.setPen(look.text);
    const QRect textRect = rect().adjusted(optionMinimumTextPadding, 0, -optionMinimumTextPadding, 0);
    const QString label = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.setOpacity(1);
    if (showsFocusRing())
        LumenStyle::drawFocusRing(painter, shape, Seg::optionRadius);
}

void SegOption::keyPressEvent(QKeyEvent *event)
{
    // Shift is not in this mask, so Shift with an arrow still moves the focus, while Ctrl, Alt and
    // Meta combinations go to the base class.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QAbstractButton::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        Q_EMIT arrowPressed(-1);
        event->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        Q_EMIT arrowPressed(+1);
        event->accept();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void SegOption::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void SegOption::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

// ---- Seg ------------------------------------------------------------------------------------------

Seg::OptionLook Seg::look(bool selected, bool enabled)
{
    // Selection and availability are independent: a selected option that is disabled keeps the
    // selected look and is only dimmed.
    return {
        selected ? QColor(Qt::white) : T::grey,     selected ? T::segment : QColor(Qt::transparent),
        selected ? QFont::DemiBold : QFont::Normal, enabled ? 1.0 : 0.35,
        enabled ? QString() : disabledToolTip(),
    };
}

QString Seg::disabledToolTip()
{
    return u"Story und Reel sind immer 9:16"_s;
}

Seg::Seg(QWidget *parent)
    : QWidget(parent)
{
    controls::installAccessibility();
    setFixedHeight(optionHeight + 2 * trackPadding);
    // The options share the full width they are given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Seg::setOptions(const QStringList &labels)
{
    // The old buttons are deleted at once, so a pointer taken earlier from `optionButton` is
    // invalid after this call.
    qDeleteAll(m_options);
    m_options.clear();
    for (const QString &label : labels) {
        auto *option = new SegOption(label, this);
        // The option is not in the list yet, so the list's size is the index it is about to get.
        option->setSelected(int(m_options.size()) == m_selected);
        connect(option, &QAbstractButton::clicked, this, [this, option] { optionClicked(option); });
        connect(option, &SegOption::arrowPressed, this,
                [this, option](int step) { moveFocus(option, step); });
        m_options.append(option);
        // A child created under a parent that is already visible stays hidden until shown;
        // otherwise it appears together with the parent.
        if (isVisible())
            option->show();
    }
    // The track may keep its size when the options change, and then no resize event would place
    // the new buttons.
    layoutOptions();
    updateGeometry();
    update();
}

QStringList Seg::options() const
{
    QStringList labels;
    for (const SegOption *option : m_options)
        labels.append(option->text());
    return labels;
}

void Seg::setSelectedIndex(int index)
{
    // Kept even when no option has this index: with two options, index 2 selects nothing, but a
    // later `setOptions` with three labels selects the third. No signal is emitted, so a caller
    // answering `activated` with this method starts no loop.
    m_selected = index;
    for (int i = 0; i < m_options.size(); ++i)
        m_options[i]->setSelected(i == index);
}

void Seg::setOptionEnabled(int index, bool enabled)
{
    if (index >= 0 && index < m_options.size())
        m_options[index]->setAvailable(enabled);
}

bool Seg::isOptionEnabled(int index) const
{
    return index >= 0 && index < m_options.size() && m_options[index]->isAvailable();
}

QAbstractButton *Seg::optionButton(int index) const
{
    return index >= 0 && index < m_options.size() ? m_options[index] : nullptr;
}

QSize Seg::sizeHint() const
{
    const int n = int(m_options.size());
    const int option = widestLabel(options()) + 2 * optionTextPadding;
    // Every option counts as wide as the widest one, because `layoutOptions` shares the width
    // equally. Three options with a widest label of 40 give 4 + 3 * 60 + 4 = 188 pixels.
    return {2 * trackPadding + n * option + qMax(0, n - 1) * optionSpacing, optionHeight + 2 * trackPadding};
}

QSize Seg::minimumSizeHint() const
{
    const int n = int(m_options.size());
    const int option = widestLabel(options()) + 2 * optionMinimumTextPadding;
    return {2 * trackPadding + n * option + qMax(0, n - 1) * optionSpacing, optionHeight + 2 * trackPadding};
}

void Seg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Theme::fillAndStroke(painter, QRectF(rect()), trackRadius, T::well, T::line);
}

void Seg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOptions();
}

void Seg::layoutOptions()
{
    const int n = int(m_options.size());
    if (n == 0)
        return;
    // Equal shares of the inner width; the pixels that do not divide go one each to the first options.
    const int inner = qMax(0, width() - 2 * trackPadding - (n - 1) * optionSpacing);
    // With a width of 190 and three options, `inner` is 182, `share` 60 and `rest` 2. The widths
    // become 61, 61 and 60 at x = 2, 65 and 128, ending at 188, just before the right padding.
    const int share = inner / n;
    const int rest = inner % n;
    const int y = (height() - optionHeight) / 2;
    int x = trackPadding;
    for (int i = 0; i < n; ++i) {
        const int w = share + (i < rest ? 1 : 0);
        m_options[i]->setGeometry(x, y, w, optionHeight);
        x += w + optionSpacing;
    }
}

void Seg::optionClicked(SegOption *option)
{
    const int index = int(m_options.indexOf(option));
    // An unavailable option is still an enabled widget and emits `clicked`, so its clicks are
    // dropped here.
    if (index < 0 || !option->isAvailable())
        return;
    Q_EMIT activated(index);
}

void Seg::moveFocus(SegOption *from, int step)
{
    const int n = int(m_options.size());
    const int start = int(m_options.indexOf(from));
    if (start < 0 || n == 0)
        return;
    // The next available option in that direction, wrapping around as in a radio group.
    for (int k = 1; k < n; ++k) {
        // The remainder of a negative number is negative in C++, so `n` is added before the second
        // one: from option 0 of 3 with step -1, -1 becomes 2, the last option. `k` stops before
        // `n`, so `from` is never its own candidate.
        SegOption *candidate = m_options[((start + step * k) % n + n) % n];
        if (candidate->isAvailable()) {
            // Both reasons count as keyboard focus in `noteFocusIn`, so the new option shows its
            // ring.
            candidate->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
    // With nowhere to go, an available option keeps the focus, and one that has just become
    // unavailable gives it up.
    if (!from->isAvailable())
        from->clearFocus();
}

} // namespace lumen
