#include "NotesView.h"

#include "model/PublishStore.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The 6-pixel warn dot, drawn 4 pixels down so it sits level with the first line of its text.
class NoteDot final : public QWidget
{
public:
    NoteDot() { setFixedSize(6, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(T::warn);
        painter.drawEllipse(QRectF(0, 4, 6, 6));
    }
};

} // namespace

NotesView::NotesView(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 4, 0, 0);
    m_rows->setSpacing(4);
    m_rows->setAlignment(Qt::AlignTop);
    connect(&m_store, &PublishStore::changed, this, &NotesView::refresh);
    refresh();
}

QStringList NotesView::shownNotes() const
{
    QStringList texts;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget()) {
            if (auto *label = row->findChild<WrappingLabel *>())
                texts.append(label->fullText());
        }
    }
    return texts;
}

bool NotesView::event(QEvent *event)
{
    // A view made before it has a place in the window cannot show itself without becoming a window
    // of its own; it catches up once it is put into the column.
    if (event->type() == QEvent::ParentChange)
        refresh();
    return QWidget::event(event);
}

void NotesView::refresh()
{
    const QStringList notes = m_store.notes();
    // The note text is a row's identity: unchanged notes keep their rows (and any text selection).
    if (notes != shownNotes()) {
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &note : notes) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            line->addWidget(new NoteDot, 0, Qt::AlignTop);
            line->addWidget(new WrappingLabel(note, Theme::font(11), T::warn), 1, Qt::AlignTop);
            m_rows->addWidget(row);
        }
    }
    if (notes.isEmpty())
        hide();
    else if (isHidden() && parentWidget())
        show();
}

} // namespace lumen
