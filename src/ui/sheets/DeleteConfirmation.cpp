#include "DeleteConfirmation.h"

#include "model/PublishStore.h"
#include "ui/theme/Theme.h"

#include <QLabel>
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
    for (QPushButton *button : {cancel, remove})
        Theme::setButtonLook(button, button == cancel);
    // A long customer name should wrap in a readable column, not in a three-word strip.
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        label->setMinimumWidth(260);
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s))
        label->setFont(Theme::font(14, QFont::DemiBold));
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
