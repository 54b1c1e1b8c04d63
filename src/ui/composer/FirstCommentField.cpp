#include "FirstCommentField.h"

#include "CaptionSection.h"
#include "CaptionWell.h"

#include "app/PublishStore.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

FirstCommentField::FirstCommentField(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_label(Theme::makeLabel(u"Erster Kommentar"_s, Theme::font(11), T::grey))
    , m_editor(new QPlainTextEdit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    CaptionWell *well = CaptionSection::wellAround(m_editor);
    m_editor->setPlaceholderText(u"Hashtags oder ein Link, gleich unter dem Beitrag"_s);
    m_editor->setAccessibleName(u"Erster Kommentar"_s);
    m_editor->setAccessibleDescription(u"Wird gleich unter dem Beitrag als erster Kommentar gepostet."_s);
    m_label->setBuddy(m_editor);
    well->setFixedHeight(editorHeight);
    column->addWidget(well);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_writing = true;
        m_store.setFirstComment(CaptionSection::editorText(*m_editor));
        m_writing = false;
    });
    connect(&m_store, &PublishStore::firstCommentChanged, this, &FirstCommentField::redraw);
    redraw();
}

void FirstCommentField::redraw()
{
    // A customer's preset or a recalled post replaces the comment; the user's own typing is already
    // there. Only the part that differs changes, so the cursor stays.
    if (m_writing)
        return;
    const QString wanted = CaptionSection::asEditorHolds(m_store.firstComment());
    if (CaptionSection::editorText(*m_editor) == wanted)
        return;
    const QSignalBlocker quiet(m_editor);
    CaptionSection::replaceChangedPart(*m_editor, wanted);
}

} // namespace lumen
