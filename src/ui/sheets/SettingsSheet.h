#pragma once

#include "SheetFrame.h"

class QCheckBox;
class QLineEdit;

namespace lumen {

class PublishStore;
class TeamDatabaseCard;

// The posting service's API key, the X app's credentials, the export folder and the team database.
// The fields start with the stored values each time the sheet opens; nothing is stored before
// "Sichern", and keys and passwords then only in the credential store. The content scrolls when the
// window is too low for it.
class SettingsSheet final : public SheetFrame
{
    Q_OBJECT

public:
    explicit SettingsSheet(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *keyField() const { return m_key; }
    [[nodiscard]] QLineEdit *xKeyField() const { return m_xKey; }
    [[nodiscard]] QLineEdit *xSecretField() const { return m_xSecret; }
    [[nodiscard]] QCheckBox *prepareAheadBox() const { return m_prepareAhead; }
    [[nodiscard]] TeamDatabaseCard *teamCard() const { return m_team; }
    [[nodiscard]] QWidget *initialFocus() const override;

    void save();

private:
    PublishStore &m_store;
    QLineEdit *m_key;
    QLineEdit *m_xKey;
    QLineEdit *m_xSecret;
    QCheckBox *m_prepareAhead;
    TeamDatabaseCard *m_team;
};

} // namespace lumen
