#include "HistoryRow.h"

#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int padding = 10;
constexpr int lineGap = 3;

QFont headlineFont()
{
    return Theme::font(10);
}
QFont textFont()
{
    return Theme::font(12, QFont::DemiBold);
}

} // namespace

HistoryRow::HistoryRow(const HistoryEntry &entry, bool sender, QWidget *parent)
    : QAbstractButton(parent)
    , m_sender(sender)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEntry(entry);
}

void HistoryRow::setEntry(const HistoryEntry &entry)
{
    m_entry = entry;
    const QStringList parts{headline(entry, m_sender), entry.mediaName(), firstLine(entry.caption), channelLine(entry)};
    QStringList spoken;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            spoken.append(part);
    }
    setAccessibleName(spoken.join(u", "_s));
    setToolTip(entry.caption.left(500));
    update();
}

QString HistoryRow::headline(const HistoryEntry &entry, bool sender)
{
    QString line = QLocale(QLocale::German, QLocale::Germany).toString(entry.created.toLocalTime(), u"dd.MM.yyyy, HH:mm"_s);
    if (!entry.customerName.isEmpty())
        line += u" · "_s + entry.customerName;
    if (sender && !entry.member.isEmpty())
        line += u" · von "_s + entry.member;
    return line;
}

QString HistoryRow::firstLine(const QString &caption)
{
    for (const QString &line : caption.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return u"(ohne Text)"_s;
}

QString HistoryRow::channelLine(const HistoryEntry &entry)
{
    if (entry.state != HistoryEntry::State::done)
        return entry.stateText();
    QStringList parts;
    if (entry.schedule)
        parts.append(u"Geplant für "_s + QLocale(QLocale::German, QLocale::Germany)
                                              .toString(entry.schedule->toLocalTime(), u"dd.MM.yyyy, HH:mm"_s));
    for (const HistoryOutcome &outcome : entry.outcomes) {
        const auto channel = fromRaw<Channel>(outcome.channel);
        parts.append((channel ? displayName(*channel) : outcome.channel) + (outcome.ok ? u" ✓"_s : u" ✗"_s));
    }
    return parts.join(u" · "_s);
}

QSize HistoryRow::sizeHint() const
{
    const int height = 2 * padding + QFontMetrics(headlineFont()).height() * 2 + QFontMetrics(textFont()).height() +
                       2 * lineGap;
    return {300, height};
}

QSize HistoryRow::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void HistoryRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HistoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    Theme::fillAndStroke(painter, bounds, 10, underMouse() || isDown() ? T::button : T::well, T::line);
    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);
    int y = inner.top();
    const auto line = [&](const QString &text, const QFont &font, const QColor &colour, Qt::TextElideMode mode) {
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(inner.left(), y, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, mode, inner.width()));
        y += metrics.height() + lineGap;
    };
    const QString medium = m_entry.mediaName();
    line(medium.isEmpty() ? headline(m_entry, m_sender) : headline(m_entry, m_sender) + u" · "_s + medium, headlineFont(), T::grey,
         Qt::ElideRight);
    line(firstLine(m_entry.caption), textFont(), T::text, Qt::ElideRight);
    const QString channels = channelLine(m_entry);
    const bool troubled = m_entry.state == HistoryEntry::State::interrupted ||
                          std::any_of(m_entry.outcomes.cbegin(), m_entry.outcomes.cend(),
                                      [](const HistoryOutcome &o) { return !o.ok; });
    line(channels, headlineFont(), troubled ? T::warn : T::lavender, Qt::ElideRight);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        LumenStyle::drawFocusRing(painter, bounds, 10);
}

} // namespace lumen
