#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace lumen {

class ActionRow;
class CustomerBar;
class FooterBar;
class HeaderBar;
class PublishStore;
class SheetHost;
class SheetPresenter;

// The one composing screen: header, the scrolling column (customer bar, then the composer's
// sections in their fixed order) and footer. It starts the connection checks (when first shown,
// when the application becomes active again, when the settings sheet closes) and presents the
// store's sheets in `sheets`, which covers the whole window.
class MainView final : public QWidget
{
    Q_OBJECT

public:
    MainView(PublishStore &store, SheetHost &sheets, QWidget *parent = nullptr);

    // Adds a section at the end of the column, in the column's order.
    void addSection(QWidget *section);

    [[nodiscard]] CustomerBar *customerBar() const { return m_customerBar; }
    [[nodiscard]] ActionRow *actionRow() const { return m_actionRow; }
    [[nodiscard]] HeaderBar *headerBar() const { return m_header; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] SheetPresenter *sheetPresenter() const { return m_presenter; }
    [[nodiscard]] SheetHost &sheets() const { return m_sheets; }

    // The application became active again.
    void applicationActivated();

    // Ends every sheet and the delete alert, writing false into their flags, as quitting does.
    void dismissSheets();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshConnections();

    PublishStore &m_store;
    SheetHost &m_sheets;
    HeaderBar *m_header;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    CustomerBar *m_customerBar;
    ActionRow *m_actionRow = nullptr;
    FooterBar *m_footer;
    SheetPresenter *m_presenter;
    bool m_shownOnce = false;
    bool m_settingsShown = false;
};

} // namespace lumen
