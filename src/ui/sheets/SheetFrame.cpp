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
#include <QScrollArea>
#include <QScrollBar>

namespace lumen {

namespace {

// Room kept around a widget scrolled into sight, so its field's border and a little of what is
// around it show too.
constexpr int sightMargin = 12;
// However small the window, this much of the content stays in view between title and buttons.
constexpr int leastContentHeight = 96;

// The area the content of a scrolling sheet lives in. It asks for the content's whole height at the
// column's width, so a sheet that fits is laid out exactly as without it; the sheet host cuts the
// sheet to the window, and only then does this area give up height and scroll.
class ContentScroll final : public QScrollArea
{
public:
    explicit ContentScroll(QWidget *content)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The sheet shows the bar in its margin instead: here it would narrow the column when it
        // appears, and every wrapped text would move.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes to the controls inside, never to the area itself.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        setWidget(content);
        content->installEventFilter(this);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // The sheet is of fixed width, so the column is too, also before the first layout pass.
        constexpr int column = SheetFrame::sheetWidth - 2 * SheetFrame::margin;
        const QWidget *content = widget();
        const int height =
            content->hasHeightForWidth() ? content->heightForWidth(column) : content->sizeHint().height();
        return {column, height};
    }

    [[nodiscard]] QSize minimumSizeHint() const override
    {
        return {0, qMin(sizeHint().height(), leastContentHeight)};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content grew or shrank (a part shown, a message wrapped): the sheet asks again how tall
        // this area wants to be, and the host places the sheet anew.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

SheetFrame::SheetFrame(const QString &label, const QString &title, QWidget *parent, Content content)
    : QWidget(parent)
    , m_label(new SectionLabel(label))
    , m_title(new WrappingLabel(title, Theme::font(14, QFont::DemiBold), T::text))
    , m_content(new QVBoxLayout)
{
    setFixedWidth(sheetWidth);
    setAutoFillBackground(false);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(12);
    layout->addWidget(m_label);
    layout->addWidget(m_title);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    if (content == Content::scrolling)
        makeScrolling(layout);
    else
        layout->addLayout(m_content);
}

void SheetFrame::makeScrolling(QVBoxLayout *frame)
{
    auto *column = new QWidget;
    column->setLayout(m_content);
    m_scroll = new ContentScroll(column);
    frame->addWidget(m_scroll);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    QScrollBar *inner = m_scroll->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &SheetFrame::followBar);
    connect(inner, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // Tab into a part scrolled out of sight brings it into sight, wherever the focus came from (the
    // buttons below, the title above, or a field inside).
    m_followFocus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_scroll->widget()->isAncestorOf(now))
            ensureVisible(now);
    });
}

SheetFrame::~SheetFrame()
{
    // The children go after this destructor, and the focus moves as they do; by then this is no
    // longer a sheet that could follow it.
    disconnect(m_followFocus);
}

void SheetFrame::followBar()
{
    const QScrollBar *inner = m_scroll->verticalScrollBar();
    m_bar->setRange(inner->minimum(), inner->maximum());
    m_bar->setPageStep(m_scroll->viewport()->height());
    m_bar->setSingleStep(inner->singleStep());
    m_bar->setValue(inner->value());
    m_bar->setVisible(inner->maximum() > inner->minimum());
    placeBar();
}

void SheetFrame::placeBar()
{
    // Centred in the right margin, as tall as the scrolled part.
    const QRect area = m_scroll->geometry();
    const int width = qMin(margin - 4, m_bar->sizeHint().width());
    m_bar->setGeometry(area.right() + 1 + (margin - width) / 2, area.top(), width, area.height());
}

void SheetFrame::ensureVisible(QWidget *part)
{
    if (!m_scroll || !part || !m_scroll->widget()->isAncestorOf(part))
        return;
    // A part that was just shown or changed is laid out first, so the scroll goes to where it is now.
    // Each round handles the requests the one before posted: the part's card, then the column, then
    // the sheet, which the host places anew.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The whole part, not only a field's text cursor as QScrollArea would: its border and what is
    // written in it are what the user looks for. A part taller than the view shows its top.
    QWidget *column = m_scroll->widget();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = part->mapTo(column, QPoint()).y() - sightMargin;
    const int bottom = part->mapTo(column, QPoint(0, part->height())).y() + sightMargin;
    const int view = m_scroll->viewport()->height();
    if (top < bar->value() || bottom - top > view)
        bar->setValue(top);
    else if (bottom > bar->value() + view)
        bar->setValue(bottom - view);
}

bool SheetFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && (watched == m_scroll || watched == m_scroll->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followBar();
    return QWidget::eventFilter(watched, event);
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
    // Below a scrolling content, the buttons stay in sight.
    if (m_scroll)
        static_cast<QVBoxLayout *>(layout())->addLayout(row);
    else
        m_content->addLayout(row);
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
