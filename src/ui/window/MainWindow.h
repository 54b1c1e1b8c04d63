#pragma once

#include <QMainWindow>

namespace lumen {

class MainView;
class PublishStore;
class SheetHost;

// The application's one window: the menu bar and the main view, 560 × 900 by default and never
// smaller than 520 × 640. Closing it ends open sheets and quits.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] MainView *mainView() const { return m_view; }
    [[nodiscard]] SheetHost *sheets() const { return m_sheets; }

    // For benchmarks: quit once the first frame is painted.
    void quitAfterFirstPaint() { m_quitAfterFirstPaint = true; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    PublishStore &m_store;
    SheetHost *m_sheets;
    MainView *m_view;
    bool m_quitAfterFirstPaint = false;
};

} // namespace lumen
