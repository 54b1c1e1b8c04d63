#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace lumen {

class SectionLabel;
class WrappingLabel;

// The frame every sheet is drawn in: a small upper-case heading, the title line and the sheet's own
// content, 440 wide on the window colour. Escape closes the sheet without acting; Return presses its
// default button. A sheet only says that it closed; what that means for the store is its opener's
// business.
//
// A sheet whose content can grow taller than a small window asks for `Content::scrolling`: the title
// stays on top, the button row at the bottom, and the content between them scrolls, with its bar in
// the sheet's right margin so the column keeps its width. Other sheets keep all of their content in
// the frame (a list of their own scrolls by itself).
class SheetFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;
    static constexpr int margin = 20;

    enum class Content { fitted, scrolling };

    SheetFrame(const QString &label, const QString &title, QWidget *parent = nullptr,
               Content content = Content::fitted);
    ~SheetFrame() override;

    void setLabel(const QString &label);
    void setTitle(const QString &title);
    [[nodiscard]] QString title() const;

    // Where the sheet puts its own widgets, under the title.
    [[nodiscard]] QVBoxLayout *content() const { return m_content; }

    // A row with a flexible space, then the given buttons; the last one is the default button.
    void addButtonRow(const QList<QPushButton *> &buttons);
    void setDefaultButton(QPushButton *button);
    [[nodiscard]] QPushButton *defaultButton() const;

    // Closes the sheet, by any means: emits dismissed() once.
    void dismiss();
    [[nodiscard]] bool isClosed() const { return m_closed; }

    // Call before `part` of the sheet is deleted or hidden: a keyboard focus inside it moves to the
    // default button, so it stays in the sheet and Escape, Return and Tab keep working.
    void keepFocusFrom(QWidget *part);

    // The widget that gets the keyboard focus when the sheet appears.
    [[nodiscard]] virtual QWidget *initialFocus() const;

    // Scrolls a scrolling sheet's content so that `part` of it is in sight; nothing for other sheets.
    void ensureVisible(QWidget *part);
    // The scrolled content's area and the bar beside it; null unless the content scrolls.
    [[nodiscard]] QScrollArea *contentScroll() const { return m_scroll; }
    [[nodiscard]] QScrollBar *contentBar() const { return m_bar; }

Q_SIGNALS:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeScrolling(QVBoxLayout *frame);
    void followBar();
    void placeBar();

    SectionLabel *m_label;
    WrappingLabel *m_title;
    QVBoxLayout *m_content;
    QScrollArea *m_scroll = nullptr;
    QScrollBar *m_bar = nullptr;
    QMetaObject::Connection m_followFocus;
    QPointer<QPushButton> m_default;
    bool m_closed = false;
};

} // namespace lumen
