#pragma once

#include "history/HistoryEntry.h"
#include "ui/sheets/SheetFrame.h"

#include <QList>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace lumen {

class HistoryRow;
class HistoryStore;
class PublishStore;
class Seg;
class SheetScrollArea;
class WrappingLabel;

// "Verlauf": the recorded posts, newest first — the current customer's, or every customer's — with a
// search over their text. Opening one shows every channel's outcome with its link or error, the
// planned time and what can be done with it: put it back into the composer, send an interrupted run
// again, or remove it from the history. The list is read when the sheet opens and when the filter,
// the search or the last run's results change, not on every change of the store.
class HistorySheet final : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int pageSize = 200;
    // The scope that lists the interrupted runs of every customer, there while there are any.
    static constexpr int interruptedScope = 2;

    explicit HistorySheet(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] Seg *scope() const { return m_scope; }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] QList<HistoryRow *> rows() const;
    // The entry whose details are shown; nothing while the list is.
    [[nodiscard]] const std::optional<HistoryEntry> &opened() const { return m_opened; }
    void open(const HistoryEntry &entry);
    void showList();
    [[nodiscard]] QWidget *detailsPage() const { return m_details; }

    [[nodiscard]] QWidget *initialFocus() const override;

private:
    void reload();
    // A team's history: each entry says who sent it.
    [[nodiscard]] bool shared() const;
    void fillDetails(const HistoryEntry &entry);
    void removeOpened();
    void deletePlanned();

    // The window's history as it is now: the settings may switch it while the sheet is open.
    [[nodiscard]] HistoryStore *history() const;

    PublishStore &m_store;
    Seg *m_scope;
    QLineEdit *m_search;
    QStackedWidget *m_pages;
    SheetScrollArea *m_list;
    QVBoxLayout *m_rows;
    WrappingLabel *m_empty; // what the list says when it has no rows
    QWidget *m_details;
    QVBoxLayout *m_detailLines;
    std::optional<HistoryEntry> m_opened;
};

} // namespace lumen
