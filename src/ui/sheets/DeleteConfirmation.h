#pragma once

class QMessageBox;
class QWidget;

namespace lumen {

class PublishStore;

// The alert before the current customer is deleted: a real window-modal message box. Either button
// closes it and writes false back into the store's showDelete; "Löschen" deletes first.
namespace DeleteConfirmation {

// Opens the alert over `window` and returns it (it deletes itself once answered).
QMessageBox *open(PublishStore &store, QWidget *window);

} // namespace DeleteConfirmation
} // namespace lumen
