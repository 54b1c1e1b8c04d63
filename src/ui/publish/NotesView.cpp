#include "NotesView.h"

#include "app/PublishStore.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/publish/LinkButton.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QHash>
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
    explicit NoteDot(QColor colour)
        : m_colour(colour)
    {
        setFixedSize(6, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(0, 4, 6, 6));
    }

private:
    QColor m_colour;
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
    return m_shown.first(m_shownNotes);
}

QStringList NotesView::shownHints() const
{
    return m_shown.sliced(m_shownNotes);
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
    const QStringList hints = m_store.hints();
    // The texts are the rows' identity: unchanged notes keep their rows (and any text selection).
    if (notes != shownNotes() || hints != shownHints()) {
        // A video too long for a network can be trimmed to fit: its note offers the network's length.
        QHash<QString, double> trimOffers;
        for (const Finding &f : m_store.findings()) {
            if (f.trimTo)
                trimOffers.insert(f.text, *f.trimTo);
        }
        const QStringList wanted = notes + hints;
        // While typing, a length note's number changes with every key: the same rows take the new
        // words in place, since making them anew would lay out and repaint the whole column each time.
        bool sameRows = wanted.size() == m_shown.size() && notes.size() == m_shownNotes && trimOffers.isEmpty();
        for (qsizetype i = 0; sameRows && i < m_offers.size(); ++i)
            sameRows = !m_offers.at(i);
        if (sameRows) {
            for (qsizetype i = 0; i < wanted.size(); ++i)
                m_labels.at(i)->setFullText(wanted.at(i));
        } else {
            while (QLayoutItem *item = m_rows->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            m_labels.clear();
            m_offers.clear();
            // Blocking notes in the warning colour, then what only informs in grey.
            const auto addRow = [this, &trimOffers](const QString &text, const QColor &colour) {
                auto *row = new QWidget;
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(6);
                line->addWidget(new NoteDot(colour), 0, Qt::AlignTop);
                auto *label = new WrappingLabel(text, Theme::font(11), colour);
                line->addWidget(label, 1, Qt::AlignTop);
                m_labels.append(label);
                const auto offer = trimOffers.constFind(text);
                m_offers.append(offer != trimOffers.cend());
                if (offer != trimOffers.cend()) {
                    auto *trim = new LinkButton(u"Auf "_s + lengthText(*offer) + u" kürzen"_s);
                    trim->setFont(Theme::font(11, QFont::DemiBold));
                    connect(trim, &QAbstractButton::clicked, this,
                            [this, seconds = *offer] { m_store.trimTo(seconds); });
                    line->addWidget(trim, 0, Qt::AlignTop);
                }
                m_rows->addWidget(row);
            };
            for (const QString &note : notes)
                addRow(note, T::warn);
            for (const QString &hint : hints)
                addRow(hint, T::grey);
        }
        m_shown = wanted;
        m_shownNotes = notes.size();
    }
    if (notes.isEmpty() && hints.isEmpty())
        hide();
    else if (isHidden() && parentWidget())
        show();
}

} // namespace lumen
