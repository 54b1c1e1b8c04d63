/*
 * Lays out a fixed-width panel with a label, a title and a content column for subclasses to fill,
 * and handles the keyboard for it. Escape leads to dismiss, which only emits a signal; taking the
 * sheet away is left to whoever listens. Return clicks the default button, which addButtonRow sets
 * to the last of its buttons. That row is appended to the content column, so content meant to
 * stand above it has to be added first.
 */
#include "SheetFrame.h"

#include "ui/controls/SectionLabel.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace lumen {

SheetFrame::SheetFrame(const QString &label, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_label(new SectionLabel(label))
    , m_title(new WrappingLabel(title, Theme::font(14, QFont::DemiBold), T::text))
    , m_content(new QVBoxLayout)
{
    setFixedWidth(sheetWidth);
    setAutoFillBackground(false);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    // SheetScrollArea relies on these side margins: its sheetWidth - 40 is the sheet's width less
    // 20 on either side.
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(m_label);
    layout->addWidget(m_title);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    layout->addLayout(m_content);
}

void SheetFrame::setLabel(const QString &label)
{
    m_label->setTitle(label);
}

void SheetFrame::setTitle(const QString &title)
{
    if (title == m_title->fullText())
        return;
    m_title->setFullText(title);
    setAccessibleName(title);
}

QString SheetFrame::title() const
{
    return m_title->fullText();
}

void SheetFrame::addButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    for (QPushButton *button : buttons) {
        // Return on a focused button presses that button, as in every dialog.
        button->setAutoDefault(true);
        row->addWidget(button);
    }
    m_content->addLayout(row);
    // An empty list leaves the former default in place.
    if (!buttons.isEmpty())
        setDefaultButton(buttons.constLast());
}

void SheetFrame::setDefaultButton(QPushButton *button)
{
    if (m_default)
        m_default->setDefault(false);
    m_default = button;
    if (button)
        button->setDefault(true);
}

QPushButton *SheetFrame::defaultButton() const
{
    return m_default;
}

void SheetFrame::dismiss()
{
    // A second call, such as Escape after a click that already dismissed the sheet, emits nothing.
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT dismissed();
}

void SheetFrame::keepFocusFrom(QWidget *part)
{
    QWidget *focused = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison.
    if (!focused || !(part == focused || part->isAncestorOf(focused)))
        return;
    // The sheet itself takes the focus when the initial target is missing or lies within the part,
    // so key presses still arrive here.
    if (QWidget *next = initialFocus(); next && next != part && !part->isAncestorOf(next))
        next->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

QWidget *SheetFrame::initialFocus() const
{
    return m_default;
}

void SheetFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Reaches here from text fields, which leave Return to their window.
        if (m_default && m_default->isEnabled() && m_default->isVisible())
            m_default->click();
        // Return ends here even without a usable default button, so it does not travel on to the
        // parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void SheetFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Theme::fillAndStroke(painter, QRectF(rect()), 12, T::window, Theme::withOpacity(Qt::white, 0.1));
}

} // namespace lumen
