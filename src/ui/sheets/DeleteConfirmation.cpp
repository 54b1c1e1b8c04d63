#include "DeleteConfirmation.h"

#include "app/PublishStore.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Every desktop's button layout puts a destroying button before the cancelling one; this alert reads
// "Abbrechen", then "Löschen". The order is restored whenever the button box lays itself out again.
class DeleteAlert final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    void setOrder(QPushButton *first, QPushButton *second)
    {
        m_first = first;
        m_second = second;
        putInOrder();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        putInOrder();
    }

    void changeEvent(QEvent *event) override
    {
        QMessageBox::changeEvent(event);
        putInOrder();
    }

private:
    void putInOrder()
    {
        auto *buttons = findChild<QDialogButtonBox *>();
        auto *row = buttons ? qobject_cast<QBoxLayout *>(buttons->layout()) : nullptr;
        if (!row || !m_first || !m_second)
            return;
        const int first = row->indexOf(m_first);
        const int second = row->indexOf(m_second);
        if (first < 0 || second < 0 || first < second)
            return;
        row->removeWidget(m_first);
        row->insertWidget(row->indexOf(m_second), m_first);
    }

    QPointer<QPushButton> m_first;
    QPointer<QPushButton> m_second;
};

} // namespace

QMessageBox *DeleteConfirmation::open(PublishStore &store, QWidget *window)
{
    const Profile *current = store.currentProfile();
    const QString name = current ? current->name : QString();

    auto *box = new DeleteAlert(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(u"Sind Sie sicher?"_s);
    box->setText(u"Sind Sie sicher?"_s);
    // A name without blanks may break anywhere, or the alert would grow wider than the screen.
    box->setInformativeText(WrappingLabel::breakable(u"„"_s + name + u"“ wird aus Lumen Publish entfernt."_s));
    box->setTextFormat(Qt::PlainText);
    QPushButton *cancel = box->addButton(u"Abbrechen"_s, QMessageBox::RejectRole);
    QPushButton *remove = box->addButton(u"Löschen"_s, QMessageBox::DestructiveRole);
    // Cancelling is the safe answer and Return's target, but it is not the violet action of the
    // window; deleting wears the error colour.
    Theme::setButtonLook(cancel, false);
    Theme::setDestructiveLook(remove);
    // A long customer name should wrap in a readable column, not in a three-word strip.
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        label->setMinimumWidth(260);
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s))
        label->setFont(Theme::font(14, QFont::DemiBold));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setOrder(cancel, remove);

    QPointer<PublishStore> guard(&store);
    // The question is about the customer shown: another one chosen meanwhile (a colleague deleted
    // it, the settings switched the history) ends it unanswered.
    const std::optional<QUuid> asked = store.currentID();
    QObject::connect(&store, &PublishStore::currentIDChanged, box, [guard, box, asked] {
        if (guard && guard->currentID() != asked)
            box->reject();
    });
    QObject::connect(box, &QMessageBox::finished, &store, [guard, box, remove, asked] {
        if (!guard)
            return;
        if (box->clickedButton() == remove && guard->currentID() == asked)
            guard->deleteCurrent();
        if (guard->showDelete())
            guard->setShowDelete(false);
    });
    box->open();
    return box;
}

} // namespace lumen
