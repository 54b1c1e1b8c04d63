#pragma once

#include "model/Channel.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QStackedWidget;

namespace lumen {

class NetworkTabBar;
class NetworkTextPage;
class PublishStore;

// "Für jedes Netzwerk anpassen": the switch and, while it is on, one tab per chosen network of the
// posting service with that network's own text (a NetworkTextPage each). WhatsApp and Indeed get the
// main text and have no tab. Bound to the store's ownTexts(), textFor(), isAdapted() and their
// operations; the pages are kept while their network stays chosen, so each keeps its undo history.
class NetworkTexts final : public QWidget
{
    Q_OBJECT

public:
    // The targets that get a tab: the networks the posting service posts to.
    [[nodiscard]] static QList<Channel> networks(const QList<Channel> &targets);

    explicit NetworkTexts(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QCheckBox *switchBox() const { return m_switch; }
    [[nodiscard]] NetworkTabBar *tabBar() const { return m_tabs; }
    // The page of `channel`'s tab; null when it has none.
    [[nodiscard]] NetworkTextPage *page(Channel channel) const;
    [[nodiscard]] NetworkTextPage *currentPage() const;
    // Shows `channel`'s tab.
    void showNetwork(Channel channel);
    // The control that Tab reaches after the last network's text.
    void setFocusAfter(QWidget *next);

private:
    void redraw();
    // Brings the tabs and pages to `wanted`, keeping the pages of networks that stay.
    void rebuild(const QList<Channel> &wanted);
    void orderFocus();
    void showCurrent();

    PublishStore &m_store;
    QCheckBox *m_switch;
    QWidget *m_body;
    NetworkTabBar *m_tabs;
    QStackedWidget *m_pages;
    QPointer<QWidget> m_focusAfter;
};

} // namespace lumen
