/*
 * Shows the stored customers in a drop-down with buttons beside it, and passes what the user does
 * on to PublishStore. The store's signals come back into redraw() and syncDeleteAlert(), which
 * bring the widgets in line with its profiles, current ID and delete flag. The edit sheet is the
 * exception: its open state lives here, in m_editSheet, and the sheet is presented in the shared
 * SheetHost.
 */
#include "CustomerBar.h"

#include "CustomerPicker.h"

#include "app/PublishStore.h"
#include "platform/PlatformWords.h"
#include "ui/controls/SectionLabel.h"
#include "ui/sheets/DeleteConfirmation.h"
#include "ui/sheets/ProfileSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Passes an empty text to makeButton, so the icon is all that is drawn and the tooltip has to
// carry the meaning.
QPushButton *iconButton(Symbol symbol, const QString &tooltip)
{
    auto *button = Theme::makeButton(QString(), false);
    button->setIcon(Theme::symbol(symbol, T::text));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tooltip);
    // Icon-only: the tooltip is what a screen reader says.
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

CustomerBar::CustomerBar(PublishStore &store, SheetHost &sheets, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_sheets(sheets)
    , m_heading(new SectionLabel(u"Kunde"_s))
    , m_picker(new CustomerPicker)
    , m_save(Theme::makeButton(u"Speichern"_s, false))
    , m_edit(iconButton(Symbol::pencil, u"Name und Profil-Schlüssel ändern"_s))
    , m_new(Theme::makeButton(u"Neu"_s, false))
    , m_import(Theme::makeButton(u"Import"_s, false))
    , m_delete(iconButton(Symbol::xmark, u"Kunde löschen"_s))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_heading);

    // The row's widgets get their parent only when addLayout() puts the row into the column, which
    // already belongs to this bar.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_picker->setAccessibleName(u"Kunde"_s);
    m_picker->setFont(Theme::fieldFont());
    m_picker->setMinimumHeight(32);
    // The width hint follows eight characters rather than the longest name, so one long customer
    // name cannot widen the row; the stretch factor then gives the picker whatever space the
    // buttons leave.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(8);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_picker, 1);
    m_save->setToolTip(u"Kanäle, Text, Standort, Art, Format und Musik für diesen Kunden speichern"_s);
    // Names the menu with the same word AppMenu uses for its title, so the hint matches what the
    // user sees there.
    m_import->setToolTip(u"Kunden aus einer Textdatei anlegen (Vorlage im Menü "_s +
                         PlatformWords::fileMenu() + u")"_s);
    for (QPushButton *button : {m_save, m_edit, m_new, m_import, m_delete})
        row->addWidget(button);
    column->addLayout(row);

    // activated fires only for a choice made by the user, unlike currentIndexChanged, so redraw()
    // setting the index never selects a customer in the store. An entry without a valid ID is
    // passed over.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QUuid id = m_picker->itemData(index).toUuid();
        if (!id.isNull())
            m_store.select(id);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { m_store.saveCurrent(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { setShowEdit(true); });
    connect(m_new, &QPushButton::clicked, this, [this] { m_store.setShowNewProfile(true); });
    connect(m_import, &QPushButton::clicked, this, [this] { m_store.importProfiles(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_store.setShowDelete(true); });

    connect(&m_store, &PublishStore::profilesChanged, this, &CustomerBar::redraw);
    connect(&m_store, &PublishStore::currentIDChanged, this, &CustomerBar::redraw);
    connect(&m_store, &PublishStore::showDeleteChanged, this, &CustomerBar::syncDeleteAlert);
    // The signals report later changes only, so the state the store already has is taken over once
    // here, including a delete flag that is set before the bar exists.
    redraw();
    syncDeleteAlert();
}

// Runs for a changed list as well as a changed selection, and therefore compares before it
// rebuilds.
void CustomerBar::redraw()
{
    const QList<Profile> &profiles = m_store.profiles();
    m_heading->setTrailing(QString::number(profiles.size()) + u" gespeichert"_s);

    // Rebuilt only when the list itself differs, so an open drop-down is not pulled away.
    bool same = m_picker->count() == profiles.size();
    // Compares only when the counts agree, which keeps both indexes in range. With equal counts,
    // one renamed customer is enough to end the loop and cause a full rebuild.
    for (int i = 0; same && i < profiles.size(); ++i)
        same = m_picker->itemData(i).toUuid() == profiles.at(i).id &&
               m_picker->itemText(i) == profiles.at(i).name;
    // clear() and the first addItem() move the current index by themselves; the blocker keeps
    // those passing values from listeners until the method returns.
    const QSignalBlocker quiet(m_picker);
    if (!same) {
        m_picker->clear();
        for (const Profile &profile : profiles)
            m_picker->addItem(profile.name, profile.id);
    }
    const std::optional<QUuid> &current = m_store.currentID();
    // Without a current customer, or with an ID that is not in the list, the index becomes -1 and
    // the picker shows no name.
    m_picker->setCurrentIndex(current ? m_picker->findData(*current) : -1);
    m_picker->setToolTip(m_picker->currentText()); // whole, where the picker cuts a long name
}

bool CustomerBar::showEdit() const
{
    return m_editSheet != nullptr;
}

// Asking for the state that already holds does nothing, so a second call cannot stack another
// sheet on the first.
void CustomerBar::setShowEdit(bool show)
{
    if (show && !m_editSheet) {
        m_editSheet = new ProfileSheet(true, m_store);
        // Clearing the pointer on dismissal, not on destruction, lets showEdit() turn false at
        // once and the next click open a new sheet.
        connect(m_editSheet, &SheetFrame::dismissed, this, [this] { m_editSheet = nullptr; });
        m_sheets.present(m_editSheet);
    } else if (!show && m_editSheet) {
        m_editSheet->dismiss();
    }
}

// Acts only where flag and alert disagree, so repeated signals for an unchanged flag neither open
// a second alert nor reject one twice. The QPointer turns null by itself once the alert is
// deleted.
void CustomerBar::syncDeleteAlert()
{
    if (m_store.showDelete() && !m_deleteAlert)
        m_deleteAlert = DeleteConfirmation::open(m_store, window());
    else if (!m_store.showDelete() && m_deleteAlert)
        m_deleteAlert->reject();
}

QMessageBox *CustomerBar::deleteAlert() const
{
    return m_deleteAlert;
}

void CustomerBar::dismissDeleteAlert()
{
    if (m_deleteAlert)
        m_deleteAlert->reject();
}

} // namespace lumen
