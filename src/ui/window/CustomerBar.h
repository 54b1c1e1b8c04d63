#pragma once

#include "CustomerPicker.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QPushButton;

namespace lumen {

class PublishStore;
class ProfileSheet;
class SectionLabel;
class SheetHost;

// The first row of the column: pick the current customer, save the composer into it, rename it,
// create, import and delete customers. Redraws from the store; keeps only whether its edit sheet
// is open.
class CustomerBar final : public QWidget
{
    Q_OBJECT

public:
    CustomerBar(PublishStore &store, SheetHost &sheets, QWidget *parent = nullptr);

    [[nodiscard]] CustomerPicker *picker() const { return m_picker; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QPushButton *editButton() const { return m_edit; }
    [[nodiscard]] QPushButton *newButton() const { return m_new; }
    [[nodiscard]] QPushButton *importButton() const { return m_import; }
    [[nodiscard]] QPushButton *deleteButton() const { return m_delete; }
    [[nodiscard]] SectionLabel *heading() const { return m_heading; }

    [[nodiscard]] bool showEdit() const;
    void setShowEdit(bool show);
    // The open delete alert, if any.
    [[nodiscard]] QMessageBox *deleteAlert() const;
    // Closes the alert as if cancelled; used when the application quits.
    void dismissDeleteAlert();

private:
    void redraw();
    void syncDeleteAlert();

    PublishStore &m_store;
    SheetHost &m_sheets;
    SectionLabel *m_heading;
    CustomerPicker *m_picker;
    QPushButton *m_save;
    QPushButton *m_edit;
    QPushButton *m_new;
    QPushButton *m_import;
    QPushButton *m_delete;
    QPointer<ProfileSheet> m_editSheet;
    QPointer<QMessageBox> m_deleteAlert;
};

} // namespace lumen
