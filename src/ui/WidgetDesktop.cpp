#include "WidgetDesktop.h"

#include <QApplication>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace lumen {

WidgetDesktop::WidgetDesktop()
    : SystemDesktop([] { QApplication::beep(); })
{}

QCoro::Task<std::optional<QString>> WidgetDesktop::chooseFile(QString filterName, QStringList patterns)
{
    // open() instead of exec(): the panel is modal to the window without a nested event loop.
    // Deleted only after its answer was read: a panel deleted on close could vanish before the
    // awaiting code resumes.
    QPointer<QFileDialog> dialog = new QFileDialog(m_window);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, u"Auswählen"_s);
    dialog->setNameFilter(filterName + u" ("_s + patterns.join(u' ') + u')');
    dialog->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

} // namespace lumen
