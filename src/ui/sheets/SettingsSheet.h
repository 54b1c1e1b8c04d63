#pragma once

#include "SheetFrame.h"

class QLineEdit;

namespace lumen {

class PublishStore;

// The posting service's API key and the export folder. The key field starts with the stored key each
// time the sheet opens; nothing is stored before "Sichern".
class SettingsSheet final : public SheetFrame
{
    Q_OBJECT

public:
    explicit SettingsSheet(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *keyField() const { return m_key; }
    [[nodiscard]] QWidget *initialFocus() const override;

    void save();

private:
    PublishStore &m_store;
    QLineEdit *m_key;
};

} // namespace lumen
