#pragma once

#include "model/Channel.h"

#include <QTabBar>

namespace lumen {

// The tabs of the networks' own texts, one per network, drawn like the options of a `Seg`: the
// selected tab filled, the others grey, a lavender dot on a network whose text is adapted. It stays a
// QTabBar underneath, so arrows, clicks, scroll buttons for a narrow column and the screen reader's
// page tabs come from Qt.
class NetworkTabBar final : public QTabBar
{
    Q_OBJECT

public:
    static constexpr int tabHeight = 28;
    static constexpr int textPadding = 10;
    static constexpr int dotSize = 5;
    static constexpr int dotGap = 5;

    explicit NetworkTabBar(QWidget *parent = nullptr);

    // The tabs' networks, in the order shown.
    [[nodiscard]] QList<Channel> channels() const;
    [[nodiscard]] Channel channelAt(int index) const;
    [[nodiscard]] int indexOf(Channel channel) const;
    void insertChannel(int index, Channel channel);

    // Whether the tab at `index` wears the dot of an adapted text; its accessible name says it too.
    void setAdapted(int index, bool adapted);
    [[nodiscard]] bool isAdapted(int index) const;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    [[nodiscard]] QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
    // Kept by network, not by place: tabs come and go in front of others.
    ChannelSet m_adapted;
};

} // namespace lumen
