#pragma once

#include "SheetFrame.h"

#include <QUuid>

#include <optional>

class QLabel;
class QLineEdit;

namespace lumen {

class PublishStore;

// Creates a customer from the composer, or renames the current one and changes its profile key.
// Edits local copies; the store changes only on confirming.
class ProfileSheet final : public SheetFrame
{
    Q_OBJECT

public:
    ProfileSheet(bool editing, PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QLineEdit *keyField() const { return m_key; }
    [[nodiscard]] bool showsError() const;
    // The sentence under the name: an empty name, or who changed the customer first.
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QWidget *initialFocus() const override;

    void confirm();

private:
    void setError(bool error);

    bool m_editing;
    std::optional<QUuid> m_edited; // the customer being changed
    PublishStore &m_store;
    QLineEdit *m_name;
    QLineEdit *m_key;
    QLabel *m_error;
};

} // namespace lumen
