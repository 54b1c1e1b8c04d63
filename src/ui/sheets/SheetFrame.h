#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumen {

class SectionLabel;
class WrappingLabel;

// The frame every sheet is drawn in: a small upper-case heading, the title line and the sheet's own
// content, 440 wide on the window colour. Escape closes the sheet without acting; Return presses its
// default button. A sheet only says that it closed; what that means for the store is its opener's
// business.
class SheetFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;

    SheetFrame(const QString &label, const QString &title, QWidget *parent = nullptr);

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

Q_SIGNALS:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SectionLabel *m_label;
    WrappingLabel *m_title;
    QVBoxLayout *m_content;
    QPointer<QPushButton> m_default;
    bool m_closed = false;
};

} // namespace lumen
