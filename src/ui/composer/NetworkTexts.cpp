#include "NetworkTexts.h"

#include "NetworkTabBar.h"
#include "NetworkTextPage.h"

#include "app/PublishStore.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

QList<Channel> NetworkTexts::networks(const QList<Channel> &targets)
{
    QList<Channel> list;
    for (Channel channel : targets) {
        if (apiName(channel))
            list.append(channel);
    }
    return list;
}

NetworkTexts::NetworkTexts(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_switch(new QCheckBox(u"Für jedes Netzwerk anpassen"_s))
    , m_body(new QWidget)
    , m_tabs(new NetworkTabBar)
    , m_pages(new QStackedWidget)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_switch->setFont(Theme::font(11));
    m_switch->setToolTip(
        u"Jedes gewählte Netzwerk bekommt einen eigenen Text; ohne Änderung gilt der Haupttext."_s);
    column->addWidget(m_switch);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    body->addWidget(m_tabs, 0, Qt::AlignLeft);
    body->addWidget(m_pages);
    column->addWidget(m_body);

    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_store.setOwnTexts(on); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { showCurrent(); });
    connect(&m_store, &PublishStore::changed, this, &NetworkTexts::redraw);
    redraw();
}

NetworkTextPage *NetworkTexts::page(Channel channel) const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        auto *page = static_cast<NetworkTextPage *>(m_pages->widget(i));
        if (page->channel() == channel)
            return page;
    }
    return nullptr;
}

NetworkTextPage *NetworkTexts::currentPage() const
{
    return static_cast<NetworkTextPage *>(m_pages->currentWidget());
}

void NetworkTexts::showNetwork(Channel channel)
{
    if (const int index = m_tabs->indexOf(channel); index >= 0)
        m_tabs->setCurrentIndex(index);
}

void NetworkTexts::setFocusAfter(QWidget *next)
{
    m_focusAfter = next;
    orderFocus();
}

void NetworkTexts::redraw()
{
    const bool own = m_store.ownTexts();
    if (m_switch->isChecked() != own) {
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(own);
    }
    // Off, every network gets the main text: nothing here to keep up to date while one types.
    if (!own) {
        m_body->setVisible(false);
        return;
    }
    const QList<Channel> wanted = networks(m_store.targets());
    if (wanted != m_tabs->channels())
        rebuild(wanted);
    m_body->setVisible(!wanted.isEmpty());
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setAdapted(i, m_store.isAdapted(m_tabs->channelAt(i)));
    // Only the page on show follows the store now; the others catch up when their tab is chosen.
    if (NetworkTextPage *shown = currentPage())
        shown->refresh();
}

void NetworkTexts::rebuild(const QList<Channel> &wanted)
{
    const QSignalBlocker quiet(m_tabs);
    // Networks that are no longer chosen go, with their pages.
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        if (wanted.contains(m_tabs->channelAt(i)))
            continue;
        QWidget *gone = m_pages->widget(i);
        if (gone->isAncestorOf(QApplication::focusWidget()))
            m_tabs->setFocus(Qt::OtherFocusReason);
        m_tabs->removeTab(i);
        m_pages->removeWidget(gone);
        delete gone;
    }
    // The new ones take their place in the networks' order; the others stay as they are.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (i < m_tabs->count() && m_tabs->channelAt(int(i)) == wanted.at(i))
            continue;
        m_tabs->insertChannel(int(i), wanted.at(i));
        m_pages->insertWidget(int(i), new NetworkTextPage(m_store, wanted.at(i)));
    }
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    orderFocus();
}

void NetworkTexts::orderFocus()
{
    // Pages made after the window was put together would come last in its Tab order.
    QWidget *previous = m_tabs;
    QWidget::setTabOrder(m_switch, m_tabs);
    for (int i = 0; i < m_pages->count(); ++i) {
        auto *page = static_cast<NetworkTextPage *>(m_pages->widget(i));
        QWidget::setTabOrder(previous, page->linkButton());
        QWidget::setTabOrder(page->linkButton(), page->editor());
        previous = page->editor();
    }
    if (m_focusAfter)
        QWidget::setTabOrder(previous, m_focusAfter);
}

void NetworkTexts::showCurrent()
{
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    if (NetworkTextPage *shown = currentPage())
        shown->refresh();
}

} // namespace lumen
