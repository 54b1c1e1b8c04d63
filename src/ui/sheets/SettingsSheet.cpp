#include "SettingsSheet.h"

#include "TeamDatabaseCard.h"

#include "model/Paths.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "model/UserDefaults.h"
#include "app/AheadExport.h"
#include "platform/Desktop.h"
#include "platform/PlatformWords.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QLabel *cardHeading(const QString &text)
{
    return Theme::makeLabel(text, Theme::font(10, QFont::DemiBold, 1.2), T::grey);
}

QVBoxLayout *cardColumn(LumenCard *card)
{
    auto *column = new QVBoxLayout(card); // the card's own padding surrounds it
    column->setSpacing(6);
    return column;
}

} // namespace

SettingsSheet::SettingsSheet(PublishStore &store, QWidget *parent)
    : SheetFrame(u"Einstellungen"_s, u"Lumen Publish verbinden"_s, parent, Content::scrolling)
    , m_store(store)
    , m_key(new QLineEdit)
    , m_xKey(new QLineEdit)
    , m_xSecret(new QLineEdit)
{
    const ServiceAddresses &addresses = store.services().addresses;
    Desktop *desktop = store.services().desktop;

    auto *keyCard = new LumenCard(false);
    QVBoxLayout *keyColumn = cardColumn(keyCard);
    QLabel *keyHeading = cardHeading(u"API-SCHLÜSSEL (AYRSHARE)"_s);
    keyColumn->addWidget(keyHeading);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(u"Schlüssel aus "_s + addresses.dashboard.host() + u" › API Key"_s);
    m_key->setAccessibleName(u"API-Schlüssel"_s);
    Theme::setFieldLook(m_key);
    keyHeading->setBuddy(m_key);
    // Read from the credential store each time the sheet opens; an unreachable store gives nothing.
    m_key->setText(Secrets::apiKey());
    keyColumn->addWidget(m_key);
    keyColumn->addWidget(Theme::makeLabel(
        u"Einmal bei Ayrshare deine Konten verbinden (Instagram, TikTok, X, Facebook, LinkedIn, YouTube, "
        u"Threads), dann den Schlüssel hier einfügen. Er bleibt nur auf diesem "_s +
            PlatformWords::thisComputer() +
            u". Passwörter speichert Lumen Publish nie – jede Plattform meldet sich über ihr eigenes Fenster "
            u"an. Für Kunden-Konten legst du bei Ayrshare ein Profil an und schickst dem Kunden den "
            u"Verbinden-Link; den Profil-Schlüssel trägst du beim Kunden ein."_s,
        Theme::noteFont(), T::grey, nullptr, true));
    auto *openService = Theme::makeButton(u"Ayrshare öffnen"_s, false);
    const QUrl dashboard = addresses.dashboard;
    connect(openService, &QPushButton::clicked, this, [desktop, dashboard] {
        if (desktop && dashboard.isValid() && !dashboard.isEmpty())
            desktop->openUrl(dashboard);
    });
    keyColumn->addWidget(openService, 0, Qt::AlignLeft);
    content()->addWidget(keyCard);

    auto *xCard = new LumenCard(false);
    QVBoxLayout *xColumn = cardColumn(xCard);
    QLabel *xHeading = cardHeading(u"X (TWITTER) APP"_s);
    xColumn->addWidget(xHeading);
    const auto setUpSecretField = [](QLineEdit *field, const QString &name, const QString &stored) {
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(name);
        field->setAccessibleName(name);
        Theme::setFieldLook(field);
        field->setText(stored);
    };
    setUpSecretField(m_xKey, u"API Key der X-App"_s, Secrets::xApiKey());
    setUpSecretField(m_xSecret, u"API Key Secret der X-App"_s, Secrets::xApiSecret());
    xHeading->setBuddy(m_xKey);
    xColumn->addWidget(m_xKey);
    xColumn->addWidget(m_xSecret);
    xColumn->addWidget(Theme::makeLabel(
        u"Beiträge auf X nimmt Ayrshare nur mit den Schlüsseln deiner eigenen X-App an. Im X Developer "
        u"Portal (developer.x.com) eine App anlegen und unter „Keys and tokens“ API Key und API Key Secret "
        u"kopieren. Sie bleiben nur auf diesem "_s +
            PlatformWords::thisComputer() + u"."_s,
        Theme::noteFont(), T::grey, nullptr, true));
    content()->addWidget(xCard);

    auto *exportCard = new LumenCard(false);
    QVBoxLayout *exportColumn = cardColumn(exportCard);
    exportColumn->addWidget(cardHeading(u"EXPORTE"_s));
    auto *exportRow = new QHBoxLayout;
    exportRow->setContentsMargins(0, 0, 0, 0);
    exportRow->addWidget(
        Theme::makeLabel(u"Alle zugeschnittenen Videos und Bilder"_s, Theme::font(11), T::grey));
    exportRow->addStretch();
    auto *openFolder = Theme::makeButton(u"Ordner öffnen"_s, false);
    connect(openFolder, &QPushButton::clicked, this, [desktop] {
        if (desktop)
            desktop->openUrl(QUrl::fromLocalFile(Paths::exports()));
    });
    exportRow->addWidget(openFolder);
    exportColumn->addLayout(exportRow);
    m_prepareAhead = new QCheckBox(u"Medien im Voraus vorbereiten"_s);
    m_prepareAhead->setFont(Theme::font(11));
    m_prepareAhead->setChecked(store.aheadExport().enabled());
    exportColumn->addWidget(m_prepareAhead);
    exportColumn->addWidget(Theme::makeLabel(
        u"Der Zuschnitt wird schon exportiert, während du schreibst; „Posten“ lädt dann nur noch hoch. "
        u"Im Akkubetrieb wartet er bis „Posten“."_s,
        Theme::noteFont(), T::grey, nullptr, true));
    content()->addWidget(exportCard);

    m_team = new TeamDatabaseCard;
    connect(m_team, &TeamDatabaseCard::resultShown, this, [this] { ensureVisible(m_team->resultLabel()); });
    content()->addWidget(m_team);
    // With the team connected, this computer's own customers can go there, once.
    if (store.sharesCustomers()) {
        auto *push = Theme::makeButton(u"Kunden ins Team übernehmen"_s, false);
        push->setToolTip(u"Die Kunden dieses Rechners kommen in die Team-Datenbank; die dort schon sind, bleiben, "
                         "wie sie sind."_s);
        connect(push, &QPushButton::clicked, this, [this] {
            const QString sentence = m_store.pushCustomersToTeam();
            m_team->showResult(sentence, TeamDatabaseCard::Outcome::ok);
            m_store.report(sentence, PublishStore::StatusKind::info);
        });
        m_team->addAction(push);
    }

    auto *cancel = Theme::makeButton(u"Abbrechen"_s, false);
    auto *save = Theme::makeButton(u"Sichern"_s, true);
    connect(cancel, &QPushButton::clicked, this, &SheetFrame::dismiss);
    connect(save, &QPushButton::clicked, this, &SettingsSheet::save);
    addButtonRow({cancel, save});
}

QWidget *SettingsSheet::initialFocus() const
{
    return m_key;
}

void SettingsSheet::save()
{
    // A team server that cannot work is not stored, and nothing else is either: the sheet stays open
    // with the reason under the team's card.
    if (const std::optional<QString> problem = m_team->problem()) {
        m_team->showResult(*problem, TeamDatabaseCard::Outcome::failed);
        return;
    }
    // Keys are pasted; a stray blank or line break must not become part of the key. An empty field
    // removes its entry.
    bool kept = Secrets::set(m_key->text().trimmed(), Secrets::apiKeyEntry.toString());
    kept = Secrets::set(m_xKey->text().trimmed(), Secrets::xApiKeyEntry.toString()) && kept;
    kept = Secrets::set(m_xSecret->text().trimmed(), Secrets::xApiSecretEntry.toString()) && kept;
    const bool teamChanged = m_team->changed();
    kept = m_team->store() && kept;
    UserDefaults::setValue(u"prepareAhead"_s, m_prepareAhead->isChecked());
    m_store.aheadExport().setEnabled(m_prepareAhead->isChecked());
    m_store.notifyChanged();
    if (kept)
        m_store.report(u"Einstellungen gesichert."_s, PublishStore::StatusKind::ok);
    else
        m_store.report(u"Der Schlüssel konnte nicht im Schlüsselbund gesichert werden und gilt nur bis zum "
                       u"Beenden."_s,
                       PublishStore::StatusKind::error);
    dismiss();
    // Said after the sheet's own sentence: where the history now is.
    if (teamChanged)
        m_store.teamSettingsSaved();
}

} // namespace lumen
