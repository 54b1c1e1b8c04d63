#include "DeleteConfirmation.h"

#include "model/PublishStore.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumen {

QMessageBox *DeleteConfirmation::open(PublishStore &store, QWidget *window)
{
    const Profile *current = store.currentProfile();
    const QString name = current ? current->name : QString();

    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(u"Sind Sie sicher?"_s);
    box->setText(u"Sind Sie sicher?"_s);
    box->setInformativeText(u"„"_s + name + u"“ wird aus Lumen Publish entfernt."_s);
    box->setTextFormat(Qt::PlainText);
    QPushButton *cancel = box->addButton(u"Abbrechen"_s, QMessageBox::RejectRole);
    QPushButton *remove = box->addButton(u"Löschen"_s, QMessageBox::DestructiveRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);

    QPointer<PublishStore> guard(&store);
    QObject::connect(box, &QMessageBox::finished, &store, [guard, box, remove] {
        if (!guard)
            return;
        if (box->clickedButton() == remove)
            guard->deleteCurrent();
        if (guard->showDelete())
            guard->setShowDelete(false);
    });
    box->open();
    return box;
}

} // namespace lumen
