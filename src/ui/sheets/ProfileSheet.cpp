#include "ProfileSheet.h"

#include "app/PublishStore.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QVBoxLayout *block()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

QLineEdit *field(const QString &placeholder, const QString &accessibleName)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(accessibleName);
    Theme::setFieldLook(edit);
    return edit;
}

} // namespace

ProfileSheet::ProfileSheet(bool editing, PublishStore &store, QWidget *parent)
    : SheetFrame(editing ? u"Kunde ändern"_s : u"Neuer Kunde"_s,
                 editing ? u"Kunde bearbeiten"_s : u"Kunde anlegen"_s, parent)
    , m_editing(editing)
    , m_store(store)
    , m_name(field(u"z. B. Fennelhaus"_s, u"Name des Kunden"_s))
    , m_key(field(u"Profile-Key aus Ayrshare"_s, u"Profil-Schlüssel (optional)"_s))
    , m_error(Theme::makeLabel(u"Gib einen Namen ein."_s, Theme::font(11), T::error))
{
    // The sheet changes the customer it was opened for: another one chosen meanwhile (a colleague
    // deleted it, the settings switched the history) closes it rather than change that one.
    if (editing) {
        m_edited = store.currentID();
        connect(&store, &PublishStore::currentIDChanged, this, [this] {
            if (m_store.currentID() != m_edited)
                dismiss();
        });
    }
    QVBoxLayout *nameBlock = block();
    QLabel *nameHeading = Theme::makeLabel(u"Name des Kunden"_s, Theme::noteFont(), T::grey);
    nameHeading->setBuddy(m_name);
    nameBlock->addWidget(nameHeading);
    nameBlock->addWidget(m_name);
    nameBlock->addWidget(m_error);
    m_error->hide();
    content()->addLayout(nameBlock);

    QVBoxLayout *keyBlock = block();
    QLabel *keyHeading = Theme::makeLabel(u"Profil-Schlüssel (optional)"_s, Theme::noteFont(), T::grey);
    keyHeading->setBuddy(m_key);
    keyBlock->addWidget(keyHeading);
    keyBlock->addWidget(m_key);
    keyBlock->addWidget(
        Theme::makeLabel(u"Leer lassen = deine eigenen Konten. Mit Profil-Schlüssel gehen die "
                         u"Beiträge auf die Konten dieses Kunden."_s,
                         Theme::noteFont(), T::grey, nullptr, true));
    content()->addLayout(keyBlock);

    if (!editing)
        content()->addWidget(Theme::makeLabel(u"Gespeichert werden die aktuellen Kanäle, Text und Hashtags, "
                                              u"Standort, Art, Format und Musik."_s,
                                              Theme::noteFont(), T::grey, nullptr, true));

    auto *cancel = Theme::makeButton(u"Abbrechen"_s, false);
    auto *confirmButton = Theme::makeButton(editing ? u"Sichern"_s : u"Anlegen"_s, true);
    connect(cancel, &QPushButton::clicked, this, &SheetFrame::dismiss);
    connect(confirmButton, &QPushButton::clicked, this, &ProfileSheet::confirm);
    addButtonRow({cancel, confirmButton});

    if (editing) {
        if (const Profile *current = store.currentProfile()) {
            m_name->setText(current->name);
            m_key->setText(current->profileKey);
        }
    }
    connect(m_name, &QLineEdit::textChanged, this, [this] { setError(false); });
}

bool ProfileSheet::showsError() const
{
    return !m_error->isHidden();
}

QString ProfileSheet::errorText() const
{
    return m_error->text();
}

QWidget *ProfileSheet::initialFocus() const
{
    return m_name;
}

void ProfileSheet::setError(bool error)
{
    m_error->setText(u"Gib einen Namen ein."_s);
    m_error->setVisible(error);
}

void ProfileSheet::confirm()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setError(true);
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString key = m_key->text().trimmed();
    if (m_editing && m_store.currentID() != m_edited) {
        dismiss();
        return;
    }
    if (m_editing)
        m_store.updateProfile(name, key);
    else
        m_store.addProfile(name, key);
    // A colleague changed the customer first: their values are shown, with who it was, and the
    // sheet stays open to change it from there.
    if (m_editing && !m_store.customerConflict().isEmpty()) {
        if (const Profile *current = m_store.currentProfile()) {
            const QSignalBlocker quiet(m_name);
            m_name->setText(current->name);
            m_key->setText(current->profileKey);
        }
        m_error->setText(m_store.customerConflict());
        m_error->show();
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    dismiss();
}

} // namespace lumen
