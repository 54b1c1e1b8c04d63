#pragma once

#include "SheetFrame.h"

class QCheckBox;
class QLineEdit;

namespace lumen {

class PublishStore;

// The posting service's API key, the X app's credentials and the export folder. The key fields start
// with the stored keys each time the sheet opens; nothing is stored before "Sichern", and then only in
// the credential store.
class SettingsSheet final : public SheetFrame
{
    Q_OBJECT

public:
    explicit SettingsSheet(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *keyField() const { return m_key; }
    [[nodiscard]] QLineEdit *xKeyField() const { return m_xKey; }
    [[nodiscard]] QLineEdit *xSecretField() const { return m_xSecret; }
    [[nodiscard]] QCheckBox *prepareAheadBox() const { return m_prepareAhead; }
    [[nodiscard]] QWidget *initialFocus() const override;

    void save();

private:
    PublishStore &m_store;
    QLineEdit *m_key;
    QLineEdit *m_xKey;
    QLineEdit *m_xSecret;
    QCheckBox *m_prepareAhead;
};

} // namespace lumen
