#include "NetworkTextPage.h"

#include "CaptionSection.h"
#include "CaptionWell.h"

#include "app/PublishStore.h"
#include "ui/controls/TabularLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

NetworkTextPage::NetworkTextPage(PublishStore &store, Channel channel, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_channel(channel)
    , m_adaptedMark(Theme::makeLabel(u"angepasst"_s, Theme::font(10, QFont::DemiBold), T::lavender))
    , m_linkedNote(Theme::makeLabel(u"folgt dem Haupttext"_s, Theme::noteFont(), T::grey))
    , m_linkButton(Theme::makeButton(u"Wie Haupttext"_s, false))
    , m_editor(new QPlainTextEdit)
    , m_counter(CaptionSection::makeCounter())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The row keeps the button's height either way, so adapting a text does not move the editor.
    auto *state = new QHBoxLayout;
    state->setContentsMargins(2, 0, 0, 0);
    state->setSpacing(8);
    state->addWidget(m_adaptedMark);
    state->addWidget(m_linkedNote);
    state->addStretch(1);
    state->addWidget(m_linkButton);
    auto *stateRow = new QWidget;
    stateRow->setLayout(state);
    stateRow->setFixedHeight(m_linkButton->sizeHint().height());
    column->addWidget(stateRow);
    m_linkButton->setAccessibleName(u"Wie Haupttext"_s);
    m_linkButton->setAccessibleDescription(u"Der Text für "_s + displayName(channel) +
                                           u" folgt wieder dem Haupttext."_s);
    m_linkButton->setToolTip(u"Der Text für "_s + displayName(channel) + u" folgt wieder dem Haupttext."_s);
    // A hidden button would not keep its place in the row: it only stops taking room when it goes.
    QSizePolicy keep = m_linkButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_linkButton->setSizePolicy(keep);

    CaptionWell *well = CaptionSection::wellAround(m_editor);
    // Lower than the main text's: the networks' texts are mostly shorter, and the first comment
    // stays in sight below.
    well->setMinimumHeight(editorMinimumHeight);
    well->setMaximumHeight(editorMaximumHeight);
    m_editor->setAccessibleName(u"Text für "_s + displayName(channel));
    column->addWidget(well);
    column->addWidget(m_counter, 0, Qt::AlignLeft);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_writing = true;
        m_store.setNetworkText(m_channel, CaptionSection::editorText(*m_editor));
        m_writing = false;
    });
    connect(m_linkButton, &QPushButton::clicked, this, [this] {
        // The button goes once the text is linked; the keyboard stays with this network's text.
        if (m_linkButton->hasFocus())
            m_editor->setFocus(Qt::OtherFocusReason);
        m_store.linkNetworkText(m_channel);
    });
}

void NetworkTextPage::refresh()
{
    if (!m_writing) {
        const QString wanted = CaptionSection::asEditorHolds(m_store.textFor(m_channel));
        // Following the main text is not typing here: the network stays linked.
        const QSignalBlocker quiet(m_editor);
        if (!m_filled) {
            // The first text is where the editor starts, not a step to undo.
            m_editor->setPlainText(wanted);
            m_filled = true;
        } else if (CaptionSection::editorText(*m_editor) != wanted) {
            CaptionSection::replaceChangedPart(*m_editor, wanted);
        }
    }
    const bool adapted = m_store.isAdapted(m_channel);
    m_adaptedMark->setVisible(adapted);
    m_linkedNote->setVisible(!adapted);
    m_linkButton->setVisible(adapted);
    const PublishStore::TextCount own = m_store.textCount(m_channel);
    CaptionSection::showCount(m_counter, m_channel, own.count, own.limit);
}

} // namespace lumen
