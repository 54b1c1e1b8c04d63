#include "TeamDatabaseCard.h"

#include "history/TeamCheck.h"
#include "model/Secrets.h"
#include "platform/PlatformWords.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WheelGuard.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int serverIndex = 1;

struct Encryption
{
    QString label;
    QString mode;
};

QList<Encryption> encryptions()
{
    return {
        {u"Zertifikat prüfen (empfohlen)"_s, u"verify-full"_s},
        {u"Verschlüsselt, Zertifikat ungeprüft"_s, u"require"_s},
        {u"Unverschlüsselt (nur auf diesem "_s + PlatformWords::thisComputer() + u')', u"disable"_s},
    };
}

QLineEdit *makeField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setAccessibleName(name);
    Theme::setFieldLook(field);
    return field;
}

QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    QLabel *label = Theme::makeLabel(text, Theme::font(11), T::grey);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TeamDatabaseCard::TeamDatabaseCard(QWidget *parent)
    : QWidget(parent)
    , m_stored(TeamDatabase::fromUserDefaults())
    // Read from the credential store each time the sheet opens; an unreachable store gives nothing.
    , m_storedPassword(Secrets::load().value(TeamDatabase::passwordEntry.toString()))
    , m_choice(new Seg)
    , m_thisComputer(Theme::makeLabel(u"Kunden, Verlauf und Entwürfe liegen nur auf diesem "_s +
                                          PlatformWords::thisComputer() + u'.',
                                      Theme::font(11), T::grey, nullptr, true))
    , m_server(new QWidget)
    , m_host(makeField(u"Server"_s))
    , m_port(makeField(u"Port"_s))
    , m_database(makeField(u"Datenbank"_s))
    , m_user(makeField(u"Benutzer"_s))
    , m_password(makeField(u"Passwort"_s))
    , m_member(makeField(u"Mein Name"_s))
    , m_encryption(new QComboBox)
    , m_check(Theme::makeButton(u"Verbindung prüfen"_s, false))
    , m_result(new WrappingLabel(QString(), Theme::font(11), T::grey))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new LumenCard(false);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setSpacing(6);

    QLabel *heading = Theme::makeLabel(u"TEAM-DATENBANK"_s, Theme::font(10, QFont::DemiBold, 1.2), T::grey);
    column->addWidget(heading);
    m_choice->setOptions({u"Nur dieser "_s + PlatformWords::thisComputer(), u"Team-Server (PostgreSQL)"_s});
    m_choice->setAccessibleName(u"Team-Datenbank"_s);
    heading->setBuddy(m_choice->optionButton(0));
    column->addWidget(m_choice);
    column->addWidget(m_thisComputer);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 6, 0, 0);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    fields->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString &label, QWidget *field, QLayout *line = nullptr) {
        fields->addWidget(fieldLabel(label, field), row, 0);
        if (line)
            fields->addLayout(line, row, 1);
        else
            fields->addWidget(field, row, 1);
        ++row;
    };

    m_host->setPlaceholderText(u"z. B. db.agentur.de"_s);
    m_host->setText(m_stored.host);
    // The port sits beside the server it belongs to; it takes digits only, and what they mean
    // (1 to 65535) the settings' own check says.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,5}"_s), m_port));
    m_port->setText(QString::number(m_stored.port));
    m_port->setFixedWidth(72);
    auto *serverLine = new QHBoxLayout;
    serverLine->setContentsMargins(0, 0, 0, 0);
    serverLine->setSpacing(10);
    serverLine->addWidget(m_host, 1);
    serverLine->addWidget(fieldLabel(u"Port"_s, m_port));
    serverLine->addWidget(m_port);
    addRow(u"Server"_s, m_host, serverLine);

    m_database->setText(m_stored.database);
    addRow(u"Datenbank"_s, m_database);
    m_user->setText(m_stored.user);
    addRow(u"Benutzer"_s, m_user);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setText(m_storedPassword);
    addRow(u"Passwort"_s, m_password);
    m_member->setText(m_stored.member);
    addRow(u"Mein Name"_s, m_member);
    fields->addWidget(Theme::makeLabel(u"Steht bei allem, was du sendest oder änderst."_s, Theme::noteFont(),
                                       T::grey, nullptr, true),
                      row++, 1);

    m_encryption->setFont(Theme::fieldFont());
    m_encryption->setMinimumHeight(32);
    m_encryption->setAccessibleName(u"Verschlüsselung"_s);
    // The longest choice must not widen the sheet; the list that opens shows each in full.
    m_encryption->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_encryption->setMinimumContentsLength(12);
    for (const Encryption &choice : encryptions())
        m_encryption->addItem(choice.label, choice.mode);
    // A mode written into the settings by hand (verify-ca, prefer, …) is shown as it is and kept, not
    // quietly replaced by one of the three.
    if (m_encryption->findData(m_stored.sslMode) < 0)
        m_encryption->addItem(m_stored.sslMode, m_stored.sslMode);
    m_encryption->setCurrentIndex(m_encryption->findData(m_stored.sslMode));
    WheelGuard::install(m_encryption);
    addRow(u"Verschlüsselung"_s, m_encryption);

    auto *serverColumn = new QVBoxLayout(m_server);
    serverColumn->setContentsMargins(0, 0, 0, 0);
    serverColumn->setSpacing(10);
    serverColumn->addLayout(fields);
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);
    m_actions->addWidget(m_check);
    m_actions->addStretch();
    serverColumn->addLayout(m_actions);
    m_result->hide();
    serverColumn->addWidget(m_result);
    column->addWidget(m_server);

    connect(m_choice, &Seg::activated, this, [this](int index) {
        const Where chosen = index == serverIndex ? Where::server : Where::thisComputer;
        if (chosen != where())
            setWhere(chosen);
    });
    connect(m_check, &QPushButton::clicked, this, [this] { check(); });
    // What was found no longer describes fields that have been edited since.
    for (QLineEdit *field : {m_host, m_port, m_database, m_user, m_password, m_member})
        connect(field, &QLineEdit::textEdited, this, &TeamDatabaseCard::forgetResult);
    connect(m_encryption, &QComboBox::activated, this, &TeamDatabaseCard::forgetResult);

    setWhere(m_stored.isOn() ? Where::server : Where::thisComputer);
}

TeamDatabaseCard::Where TeamDatabaseCard::where() const
{
    return m_choice->selectedIndex() == serverIndex ? Where::server : Where::thisComputer;
}

void TeamDatabaseCard::setWhere(Where where)
{
    const bool server = where == Where::server;
    m_choice->setSelectedIndex(server ? serverIndex : 0);
    m_thisComputer->setVisible(!server);
    m_server->setVisible(server);
    forgetResult();
}

TeamDatabase TeamDatabaseCard::entered() const
{
    TeamDatabase team;
    team.host = where() == Where::server ? m_host->text().trimmed() : QString();
    bool number = false;
    const int port = m_port->text().toInt(&number);
    team.port = number ? port : 0;
    team.database = m_database->text().trimmed();
    team.user = m_user->text().trimmed();
    team.member = m_member->text().trimmed();
    team.sslMode = m_encryption->currentData().toString();
    return team;
}

std::optional<QString> TeamDatabaseCard::problem() const
{
    if (where() == Where::thisComputer)
        return std::nullopt;
    return entered().problem();
}

bool TeamDatabaseCard::changed() const
{
    const TeamDatabase now = entered();
    // Fields kept behind "Nur dieser Rechner" change nothing the next start does.
    if (!now.isOn() && !m_stored.isOn())
        return false;
    return now != m_stored || m_password->text() != m_storedPassword;
}

bool TeamDatabaseCard::store() const
{
    entered().toUserDefaults();
    // A password is taken as typed: blanks at its ends may belong to it.
    return Secrets::set(m_password->text(), TeamDatabase::passwordEntry.toString());
}

void TeamDatabaseCard::showResult(const QString &sentence, Outcome outcome)
{
    m_result->setFullText(sentence);
    Theme::setTextColor(m_result, outcome == Outcome::ok       ? T::lavender
                                  : outcome == Outcome::failed ? T::error
                                                               : T::grey);
    m_result->show();
    Q_EMIT resultShown();
}

void TeamDatabaseCard::forgetResult()
{
    ++m_round;
    m_result->hide();
    m_result->setFullText(QString());
}

QCoro::Task<> TeamDatabaseCard::check()
{
    const TeamDatabase team = entered();
    if (const std::optional<QString> why = problem()) {
        forgetResult();
        showResult(*why, Outcome::failed);
        co_return;
    }
    const QString password = m_password->text();
    forgetResult();
    const quint64 round = m_round;
    showResult(u"Verbindung wird geprüft …"_s, Outcome::pending);
    QPointer<TeamDatabaseCard> self(this);
    // Connecting waits for the server up to its time-out; the window goes on meanwhile. The future is
    // named: GCC 12 destroys a lambda's captures twice when it is a temporary of a co_await.
    auto checking = QtConcurrent::run([team, password] { return TeamCheck::check(team, password); });
    const TeamCheck::Result found = co_await std::move(checking);
    if (!self || self->m_round != round)
        co_return;
    showResult(found.sentence, found.ok ? Outcome::ok : Outcome::failed);
}

void TeamDatabaseCard::addAction(QPushButton *button)
{
    m_actions->insertWidget(m_actions->count() - 1, button);
}

} // namespace lumen
