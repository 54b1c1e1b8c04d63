#include "MainView.h"

#include "CustomerBar.h"
#include "FooterBar.h"
#include "HeaderBar.h"
#include "app/PublishStore.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/ChannelSection.h"
#include "ui/composer/FormatSection.h"
#include "ui/composer/LocationSection.h"
#include "ui/composer/MusicSection.h"
#include "ui/composer/OptionsSection.h"
#include "ui/composer/TypeSection.h"
#include "ui/composer/WhenSection.h"
#include "ui/history/HistorySheet.h"
#include "ui/publish/ActionRow.h"
#include "ui/publish/ConfirmSheet.h"
#include "ui/publish/NotesView.h"
#include "ui/publish/PreviewSheet.h"
#include "ui/publish/ResultsSheet.h"
#include "ui/publish/StatusLine.h"
#include "ui/sheets/ProfileSheet.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/sheets/SheetPresenter.h"
#include "ui/theme/Theme.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace lumen {

MainView::MainView(PublishStore &store, SheetHost &sheets, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_sheets(sheets)
    , m_header(new HeaderBar(store.services().addresses.brandWebsite, store.services().desktop))
    , m_scroll(new QScrollArea)
    , m_column(new QVBoxLayout)
    , m_customerBar(new CustomerBar(store, sheets))
    , m_footer(new FooterBar(store.services().addresses.brandWebsite, store.services().desktop))
    , m_presenter(new SheetPresenter(store, sheets, this))
{
    setAutoFillBackground(true);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);

    auto *columnWidget = new QWidget;
    columnWidget->setLayout(m_column);
    m_column->setContentsMargins(18, 14, 18, 26);
    m_column->setSpacing(10);
    m_column->addWidget(m_customerBar);
    // The composer, then what turns it into an action, in this fixed order.
    m_column->addWidget(new ChannelSection(store));
    m_column->addWidget(new TypeSection(store));
    m_column->addWidget(new FormatSection(store));
    m_column->addWidget(new CaptionSection(store));
    m_column->addWidget(new LocationSection(store));
    m_column->addWidget(new MusicSection(store));
    m_column->addWidget(new OptionsSection(store));
    m_column->addWidget(new WhenSection(store));
    m_column->addWidget(new NotesView(store));
    m_column->addWidget(new StatusLine(store));
    m_actionRow = new ActionRow(store);
    m_column->addWidget(m_actionRow);
    m_column->addStretch(1);
    m_scroll->setWidget(columnWidget);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: the column scrolls to whichever control has the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    columnWidget->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);
    stack->addWidget(m_footer);

    m_presenter->bind(&PublishStore::showSettings, &PublishStore::showSettingsChanged,
                      &PublishStore::setShowSettings, [this] { return new SettingsSheet(m_store); });
    m_presenter->bind(&PublishStore::showNewProfile, &PublishStore::showNewProfileChanged,
                      &PublishStore::setShowNewProfile, [this] { return new ProfileSheet(false, m_store); });
    m_presenter->bind(&PublishStore::showPreview, &PublishStore::showPreviewChanged,
                      &PublishStore::setShowPreview, [this] { return new PreviewSheet(m_store); });
    m_presenter->bind(&PublishStore::showConfirm, &PublishStore::showConfirmChanged,
                      &PublishStore::setShowConfirm, [this] { return new ConfirmSheet(m_store); });
    m_presenter->bind(&PublishStore::showResults, &PublishStore::showResultsChanged,
                      &PublishStore::setShowResults, [this] { return new ResultsSheet(m_store); });
    m_presenter->bind(&PublishStore::showHistory, &PublishStore::showHistoryChanged,
                      &PublishStore::setShowHistory, [this] { return new HistorySheet(m_store); });

    // The settings sheet closing by any means asks again which accounts are connected: the key may
    // have changed. Only the change to false counts; the store also signals unchanged assignments.
    m_settingsShown = m_store.showSettings();
    connect(&m_store, &PublishStore::showSettingsChanged, this, [this] {
        const bool shown = m_store.showSettings();
        if (m_settingsShown && !shown)
            refreshConnections();
        m_settingsShown = shown;
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
}

void MainView::addSection(QWidget *section)
{
    // Before the trailing stretch.
    m_column->insertWidget(m_column->count() - 1, section);
}

void MainView::applicationActivated()
{
    refreshConnections();
}

void MainView::dismissSheets()
{
    m_customerBar->dismissDeleteAlert();
    m_sheets.dismissAll();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // After the first frame: reading the key may wait on the credential store.
        QTimer::singleShot(0, this, &MainView::refreshConnections);
    }
}

void MainView::refreshConnections()
{
    // Each trigger starts its own check; they are not merged, the last answer wins.
    m_store.refreshConnections();
}

} // namespace lumen
