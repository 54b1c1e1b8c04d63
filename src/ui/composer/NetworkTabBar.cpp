#include "NetworkTabBar.h"

#include "ui/controls/KeyboardFocus.h"
#include "ui/controls/Seg.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int textSize = 11;
constexpr int adaptedRole = Qt::UserRole + 1;

QFont tabFont(bool selected)
{
    return Theme::font(textSize, selected ? QFont::DemiBold : QFont::Normal);
}

} // namespace

NetworkTabBar::NetworkTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"Netzwerke"_s);
    setFont(tabFont(false));
}

QList<Channel> NetworkTabBar::channels() const
{
    QList<Channel> list;
    for (int i = 0; i < count(); ++i)
        list.append(channelAt(i));
    return list;
}

Channel NetworkTabBar::channelAt(int index) const
{
    return static_cast<Channel>(tabData(index).toInt());
}

int NetworkTabBar::indexOf(Channel channel) const
{
    for (int i = 0; i < count(); ++i) {
        if (channelAt(i) == channel)
            return i;
    }
    return -1;
}

void NetworkTabBar::insertChannel(int index, Channel channel)
{
    m_adapted.remove(channel);
    index = insertTab(index, displayName(channel));
    setTabData(index, int(channel));
    setAccessibleTabName(index, displayName(channel));
}

void NetworkTabBar::setAdapted(int index, bool adapted)
{
    if (index < 0 || index >= count() || isAdapted(index) == adapted)
        return;
    if (adapted)
        m_adapted.insert(channelAt(index));
    else
        m_adapted.remove(channelAt(index));
    setTabToolTip(index, adapted ? u"Eigener Text für "_s + displayName(channelAt(index)) : QString());
    setAccessibleTabName(index, adapted ? displayName(channelAt(index)) + u", angepasst"_s
                                        : displayName(channelAt(index)));
    // The dot widens the tab; the bar measures its tabs again only when a tab's text is set.
    setTabText(index, tabText(index));
    update();
}

bool NetworkTabBar::isAdapted(int index) const
{
    return index >= 0 && index < count() && m_adapted.contains(channelAt(index));
}

QSize NetworkTabBar::tabSizeHint(int index) const
{
    // Measured in the selected (wider) weight, so selecting a tab never moves the others.
    const int text = QFontMetrics(tabFont(true)).horizontalAdvance(tabText(index));
    const int dot = isAdapted(index) ? dotSize + dotGap : 0;
    return {std::max(text + dot + 2 * textPadding, tabHeight + 8), tabHeight};
}

QSize NetworkTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void NetworkTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (!tab.intersects(rect()))
            continue;
        const bool selected = i == currentIndex();
        const Seg::OptionLook look = Seg::look(selected, isTabEnabled(i));
        const QRectF shape = QRectF(tab).adjusted(1, 0, -1, 0);
        if (look.fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.fill);
            painter.drawRoundedRect(shape, Seg::optionRadius, Seg::optionRadius);
        }
        const QFont font = tabFont(selected);
        const QFontMetrics metrics(font);
        const bool adapted = isAdapted(i);
        const int textWidth = metrics.horizontalAdvance(tabText(i));
        const int contentWidth = textWidth + (adapted ? dotSize + dotGap : 0);
        const int left = tab.left() + (tab.width() - contentWidth) / 2;
        painter.setFont(font);
        painter.setPen(look.text);
        painter.drawText(QRect(left, tab.top(), textWidth + 1, tab.height()),
                         Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
        if (adapted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(T::lavender);
            const QPointF centre(left + textWidth + dotGap + dotSize / 2.0, tab.center().y() + 0.5);
            painter.drawEllipse(centre, dotSize / 2.0, dotSize / 2.0);
        }
        if (selected && hasFocus() && m_keyboardFocus)
            LumenStyle::drawFocusRing(painter, shape, Seg::optionRadius);
    }
}

void NetworkTabBar::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QTabBar::focusInEvent(event);
}

} // namespace lumen
