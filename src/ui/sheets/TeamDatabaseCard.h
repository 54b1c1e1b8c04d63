#pragma once

#include "model/TeamDatabase.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace lumen {

class Seg;
class WrappingLabel;

// The settings sheet's card "TEAM-DATENBANK": the history, customers and drafts on this computer
// only, or on a team's PostgreSQL server, with the server's address, the login, the manager's own
// name and the encryption. The card starts with the stored settings and password each time it is
// made and stores nothing until the sheet's "Sichern" asks it to. "Verbindung prüfen" connects off
// the main thread; an answer that arrives after the card is gone, or after its fields were edited,
// is dropped.
class TeamDatabaseCard final : public QWidget
{
    Q_OBJECT

public:
    enum class Where { thisComputer, server };
    enum class Outcome { pending, ok, failed };

    explicit TeamDatabaseCard(QWidget *parent = nullptr);

    [[nodiscard]] Seg *choice() const { return m_choice; }
    [[nodiscard]] Where where() const;
    void setWhere(Where where);

    [[nodiscard]] QLineEdit *hostField() const { return m_host; }
    [[nodiscard]] QLineEdit *portField() const { return m_port; }
    [[nodiscard]] QLineEdit *databaseField() const { return m_database; }
    [[nodiscard]] QLineEdit *userField() const { return m_user; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    [[nodiscard]] QLineEdit *memberField() const { return m_member; }
    [[nodiscard]] QComboBox *encryptionBox() const { return m_encryption; }
    [[nodiscard]] QPushButton *checkButton() const { return m_check; }
    // Another button beside "Verbindung prüfen", for what only a connected team can do.
    void addAction(QPushButton *button);
    [[nodiscard]] WrappingLabel *resultLabel() const { return m_result; }
    // The grey line shown instead of the server's fields.
    [[nodiscard]] QWidget *thisComputerLine() const { return m_thisComputer; }

    // The settings as the fields hold them; with "Nur dieser Rechner" the host is empty and the
    // other fields are kept, so choosing the server again later finds them.
    [[nodiscard]] TeamDatabase entered() const;
    // Why the entered server cannot be used; nothing with "Nur dieser Rechner".
    [[nodiscard]] std::optional<QString> problem() const;
    // Whether storing would change what the next start connects to.
    [[nodiscard]] bool changed() const;
    // Writes the settings to the user defaults and the password to the credential store (an empty
    // field removes it). False when the credential store did not take the password.
    bool store() const;

    void showResult(const QString &sentence, Outcome outcome);

    // "Verbindung prüfen": the settings' own problem at once, otherwise what connecting found.
    QCoro::Task<> check();

Q_SIGNALS:
    // A sentence appeared under "Verbindung prüfen"; the sheet scrolls it into sight.
    void resultShown();

private:
    void forgetResult();

    const TeamDatabase m_stored;
    const QString m_storedPassword;
    Seg *m_choice;
    QWidget *m_thisComputer;
    QWidget *m_server;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_member;
    QComboBox *m_encryption;
    QPushButton *m_check;
    QHBoxLayout *m_actions = nullptr;
    WrappingLabel *m_result;
    // Counts the checks started and the edits since; an answer counts only while it is the latest.
    quint64 m_round = 0;
};

} // namespace lumen
