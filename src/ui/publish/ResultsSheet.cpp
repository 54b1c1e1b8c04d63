/*
 * Lists the outcome of the last run, one row per channel, and offers to send failed ones again.
 * The retry button only calls the store; the outcome comes back through the store's change signal,
 * which runs rebuild(). That renews the title and the retry button each time, but builds new rows
 * only when the results differ from the copy kept of those shown. A row offers a link when the
 * result's detail is a web address and shows the detail as text otherwise.
 */
#include "ResultsSheet.h"

#include "LinkButton.h"
#include "ResultSymbol.h"
#include "SheetScrollArea.h"

#include "app/PublishStore.h"
#include "platform/Desktop.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

ResultsSheet::ResultsSheet(PublishStore &store, QWidget *parent)
    : SheetFrame(u"Ergebnis"_s, title(store.lastResults(), store.when()), parent)
    , m_store(store)
    , m_card(new LumenCard(false))
    , m_rows(new QVBoxLayout(m_card))
    , m_retry(Theme::makeButton(u"Fehlgeschlagene erneut senden"_s, false))
{
    m_rows->setSpacing(6);
    m_rows->setAlignment(Qt::AlignTop);
    // Nine channels with long errors are taller than a small window: the rows scroll, "Fertig" stays.
    m_scroll = new SheetScrollArea(QWIDGETSIZE_MAX);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(m_card);
    m_scroll->setContent(inner);
    content()->addWidget(m_scroll);

    // The sheet stays open during the retry and shows the merged outcome when it ends.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_store.retryFailed(); });
    auto *done = Theme::makeButton(u"Fertig"_s, true);
    connect(done, &QPushButton::clicked, this, &SheetFrame::dismiss);
    addButtonRow({m_retry, done});

    connect(&m_store, &PublishStore::changed, this, &ResultsSheet::rebuild);
    rebuild();
}

// The order of the checks matters: one unclear result decides the title, even when others failed
// outright. An empty list counts as all ok and gets one of the two success titles.
QString ResultsSheet::title(const QList<PostResult> &results, When when)
{
    const bool allOk =
        std::all_of(results.cbegin(), results.cend(), [](const PostResult &r) { return r.ok; });
    if (std::any_of(results.cbegin(), results.cend(), [](const PostResult &r) { return r.unclear; }))
        return u"Ob alles ankam, ist unklar"_s;
    if (!allOk)
        return u"Nicht alles hat geklappt"_s;
    return when == When::later ? u"Alles eingeplant"_s : u"Alles gepostet"_s;
}

// The detail can hold an address or a message, so the prefix alone does not decide. A text like
// "http-fehler" passes the first check but parses as a relative address without a host, and so
// stays plain text.
std::optional<QUrl> ResultsSheet::link(const QString &detail)
{
    if (!detail.startsWith(u"http"_s))
        return std::nullopt;
    const QUrl url(detail, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The returned row has no parent yet; adding it to the layout in rebuild() gives it one.
QWidget *ResultsSheet::row(const PostResult &result)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignTop);
    line->addWidget(new ResultSymbol(result.ok, result.unclear), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->setAlignment(Qt::AlignTop);
    texts->addWidget(new WrappingLabel(result.channel, Theme::font(12, QFont::DemiBold), T::text));
    if (const std::optional<QUrl> url = link(result.detail)) {
        auto *button = new LinkButton(u"Beitrag ansehen"_s);
        button->setFont(Theme::font(11));
        button->setToolTip(url->toString());
        Desktop *desktop = m_store.services().desktop;
        // The address is captured by value, because the local optional is gone by the time of the
        // click. Without a desktop service the click does nothing.
        connect(button, &QAbstractButton::clicked, this, [desktop, address = *url] {
            if (desktop)
                desktop->openUrl(address);
        });
        texts->addWidget(button);
    } else {
        auto *detail = new WrappingLabel(result.detail, Theme::font(11), T::grey);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        texts->addWidget(detail);
    }
    line->addLayout(texts, 1);
    return row;
}

void ResultsSheet::rebuild()
{
    setTitle(title(m_store.lastResults(), m_store.when()));
    // The rows change only when the results do (a retry's outcome); every other change of the store,
    // progress above all, leaves them, their selection and the keyboard focus alone.
    if (!m_shown || *m_shown != m_store.lastResults()) {
        // takeAt() hands over the layout item, and deleting the item does not delete its widget,
        // so both are deleted here. The widget is read from the item first.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (QWidget *row = item->widget()) {
                keepFocusFrom(row);
                delete row;
            }
            delete item;
        }
        for (const PostResult &result : m_store.lastResults())
            m_rows->addWidget(row(result));
        // This copy is what the next change is compared with. It is unset before the first call,
        // so the rows are built then in any case.
        m_shown = m_store.lastResults();
        m_scroll->updateGeometry(); // the rows ask for their new height
    }
    const bool retry = !m_store.failedServiceChannels().isEmpty();
    // An unanswered request is sent again as it was, not as a new attempt at the failed channels.
    m_retry->setText(m_store.lastRunUnclear() ? u"Erneut senden"_s : u"Fehlgeschlagene erneut senden"_s);
    // Qt moves the focus on by itself when a focused widget is hidden or disabled, so
    // keepFocusFrom() has to run before either happens.
    if (!retry)
        keepFocusFrom(m_retry);
    m_retry->setVisible(retry);
    if (m_store.busy())
        keepFocusFrom(m_retry);
    // During a run the button is disabled, so a second click cannot ask for another retry while
    // the first is under way.
    m_retry->setEnabled(!m_store.busy());
}

} // namespace lumen
