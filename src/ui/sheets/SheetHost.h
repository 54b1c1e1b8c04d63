#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace lumen {

class SheetFrame;

// Shows sheets inside a window: a dimmed backdrop over everything and one sheet card centred on it.
// The window underneath takes no input while a sheet is shown: the backdrop catches the mouse and
// Tab cycles through the sheet only. A sheet asked for while another is shown waits its turn.
class SheetHost : public QWidget
{
    Q_OBJECT

public:
    // Covers `window` (usually the main window) and follows its size.
    explicit SheetHost(QWidget *window);

    // Takes the sheet; shows it now, or after the sheets before it have closed. The sheet is deleted
    // once it has closed.
    void present(SheetFrame *sheet);

    [[nodiscard]] SheetFrame *current() const;
    [[nodiscard]] bool isShowingSheet() const { return current() != nullptr; }

    // Closes the shown sheet and every waiting one, as quitting does.
    void dismissAll();

Q_SIGNALS:
    void currentChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showNext();
    void onDismissed(SheetFrame *sheet);
    void placeSheet();
    [[nodiscard]] QList<QWidget *> focusableInSheet() const;

    QPointer<SheetFrame> m_current;
    QList<QPointer<SheetFrame>> m_waiting;
    QPointer<QWidget> m_focusBefore;
};

} // namespace lumen
