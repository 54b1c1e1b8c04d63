/*
 * Joins a one-line text field to the location held in the publish store. Typing writes each edit
 * to the store, and the store's change signal leads back to redraw, which fills the field.
 */
#include "LocationSection.h"

#include "app/PublishStore.h"
#include "ui/controls/SectionLabel.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

LocationSection::LocationSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_field(new QLineEdit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(u"Standort"_s, u"Instagram"_s));
    m_field->setPlaceholderText(u"@seitenname des Ortes, z. B. @seestadt"_s);
    m_field->setAccessibleName(u"Standort"_s);
    Theme::setFieldLook(m_field);
    column->addWidget(m_field);
    column->addWidget(Theme::makeLabel(
        u"Instagram verlinkt Orte über deren Facebook-Seite. Name mit @ oder die Seiten-ID eintragen."_s,
        Theme::noteFont(), T::grey, nullptr, true));

    // textEdited fires for the user's typing but not for setText, so redraw can fill the field
    // without sending the text back to the store.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_store.setLocation(text); });
    connect(&m_store, &PublishStore::locationChanged, this, &LocationSection::redraw);
    // Shows a location the store already holds, as no signal announces it.
    redraw();
}

void LocationSection::redraw()
{
    // Only a different text is put in, so the cursor stays where the user is typing.
    if (m_field->text() != m_store.location())
        m_field->setText(m_store.location());
}

} // namespace lumen
