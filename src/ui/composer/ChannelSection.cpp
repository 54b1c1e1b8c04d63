#include "ChannelSection.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/controls/Chip.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/SectionLabel.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

QString ChannelSection::connectionText(bool checking, const QString &apiKey,
                                       const std::optional<QSet<QString>> &connected)
{
    if (checking)
        return u"Prüfe Verbindungen …"_s;
    if (apiKey.isEmpty())
        return u"Erst API-Schlüssel in den Einstellungen eintragen."_s;
    if (!connected)
        return u"Status unbekannt – auf ↻ klicken."_s;
    // Every channel counts here, not only the shown or selected ones.
    QStringList names;
    for (Channel channel : EnumCases<Channel>::values) {
        const std::optional<QString> api = apiName(channel);
        if (api && connected->contains(*api))
            names.append(displayName(channel));
    }
    if (names.isEmpty())
        return u"Noch kein Konto verbunden."_s;
    return u"Verbunden: "_s + names.join(u", "_s);
}

ChannelSection::ChannelSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_heading(new SectionLabel(u"Kanäle"_s))
    , m_chipArea(new QWidget)
    , m_flow(new FlowLayout(m_chipArea, 6))
    , m_connect(Theme::makeButton(u"Konten verbinden"_s, false))
    , m_refresh(Theme::makeButton(QString(), false))
    , m_connection(Theme::makeLabel(QString(), Theme::noteFont(), T::grey, nullptr, true))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_heading);
    m_flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipArea);
    // One chip per channel, made once and in channel order, so Tab visits them in the order shown and
    // a chip keeps its keyboard focus across redraws; a channel the post type does not offer is hidden.
    for (Channel channel : EnumCases<Channel>::values) {
        auto *chip = new Chip(displayName(channel), m_chipArea);
        connect(chip, &Chip::clicked, this, [this, channel] { m_store.toggle(channel); });
        m_flow->addWidget(chip);
        m_allChips.append(chip);
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_refresh->setIcon(Theme::symbol(Symbol::arrowClockwise, T::text));
    m_refresh->setIconSize(QSize(14, 14));
    m_refresh->setToolTip(u"Verbindungen neu prüfen"_s);
    m_refresh->setAccessibleName(u"Verbindungen neu prüfen"_s);
    // Two lines at most: the label wraps, and its height is capped at two lines of its font.
    m_connection->setMaximumHeight(2 * m_connection->fontMetrics().lineSpacing() + 2);
    row->addWidget(m_connect);
    row->addWidget(m_refresh);
    row->addWidget(m_connection, 1);
    row->addStretch();
    column->addLayout(row);

    connect(m_connect, &QPushButton::clicked, this, [this] { m_store.openConnectPage(); });
    // Stays enabled while a check runs; a second check simply runs after the first.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.refreshConnections(); });
    connect(&m_store, &PublishStore::changed, this, &ChannelSection::redraw);
    redraw();
}

void ChannelSection::redraw()
{
    const QList<Channel> visible = m_store.visibleChannels();
    if (visible != m_chipChannels) {
        m_chipChannels = visible;
        m_chips.clear();
        for (qsizetype i = 0; i < m_allChips.size(); ++i) {
            const bool shown = visible.contains(EnumCases<Channel>::values.at(size_t(i)));
            m_allChips.at(i)->setVisible(shown);
            if (shown)
                m_chips.append(m_allChips.at(i));
        }
    }

    const ChannelSet &selected = m_store.channels();
    const std::optional<QSet<QString>> &connected = m_store.connected();
    int active = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const Channel channel = visible.at(i);
        const bool on = selected.contains(channel);
        active += on ? 1 : 0;
        // Marked only against a list a check delivered; hand-off channels have no account to miss.
        const std::optional<QString> api = apiName(channel);
        m_chips.at(i)->setOn(on);
        m_chips.at(i)->setNotConnected(connected && api && !connected->contains(*api));
    }
    m_heading->setTrailing(QString::number(active) + u" aktiv"_s);
    // The key lives in the credential store, which nobody observes; reading it here keeps the text
    // right after the settings sheet changed it.
    m_connection->setText(connectionText(m_store.checkingConnections(), Secrets::apiKey(), connected));
}

} // namespace lumen
