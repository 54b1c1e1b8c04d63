#pragma once

#include "model/MusicMode.h"
#include "model/PostResult.h"
#include "ui/sheets/SheetFrame.h"

#include <QUrl>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace lumen {

class LumenCard;
class PublishStore;
class SheetScrollArea;

// The outcome of the last run, one row per channel: a check or a cross, the channel, and either a
// link to the published post or the service's own words. While a service channel of the run failed,
// a button sends the post once more to exactly the failed ones.
class ResultsSheet final : public SheetFrame
{
    Q_OBJECT

public:
    explicit ResultsSheet(PublishStore &store, QWidget *parent = nullptr);

    using SheetFrame::title; // the title shown, beside the rule that picks it

    // "Alles gepostet" / "Alles eingeplant" when nothing failed (also for no results at all),
    // otherwise "Nicht alles hat geklappt".
    [[nodiscard]] static QString title(const QList<PostResult> &results, When when);
    // The address a result's detail links to; nothing when the detail is not a web address.
    [[nodiscard]] static std::optional<QUrl> link(const QString &detail);

    [[nodiscard]] LumenCard *card() const { return m_card; }
    [[nodiscard]] QPushButton *retryButton() const { return m_retry; }

private:
    void rebuild();
    [[nodiscard]] QWidget *row(const PostResult &result);

    PublishStore &m_store;
    LumenCard *m_card;
    QVBoxLayout *m_rows;
    QPushButton *m_retry;
    SheetScrollArea *m_scroll = nullptr;
    std::optional<QList<PostResult>> m_shown; // what the rows show
};

} // namespace lumen
