#pragma once

#include "model/Channel.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace lumen {

class Chip;
class FlowLayout;
class PublishStore;
class SectionLabel;

// The channels of the post: one chip per channel the post type can reach, the count of active ones,
// and the state of the posting service's accounts with the buttons to connect and re-check them.
class ChannelSection final : public QWidget
{
    Q_OBJECT

public:
    // What the row under the chips says about the accounts; the first rule that fits wins.
    [[nodiscard]] static QString connectionText(bool checking, const QString &apiKey,
                                                const std::optional<QSet<QString>> &connected);

    explicit ChannelSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] SectionLabel *heading() const { return m_heading; }
    // The chips shown, one per visible channel in channel order.
    [[nodiscard]] const QList<Chip *> &chips() const { return m_chips; }
    [[nodiscard]] QPushButton *connectButton() const { return m_connect; }
    [[nodiscard]] QPushButton *refreshButton() const { return m_refresh; }
    [[nodiscard]] QLabel *connectionLabel() const { return m_connection; }

private:
    void redraw();

    PublishStore &m_store;
    SectionLabel *m_heading;
    QWidget *m_chipArea;
    FlowLayout *m_flow;
    QList<Chip *> m_allChips;      // one per channel, in channel order
    QList<Channel> m_chipChannels; // the channels shown, so visibility changes only when they do
    QList<Chip *> m_chips;         // the shown chips, in order
    QPushButton *m_connect;
    QPushButton *m_refresh;
    QLabel *m_connection;
};

} // namespace lumen
