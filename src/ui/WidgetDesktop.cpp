#include "WidgetDesktop.h"

#include <QApplication>
#include <QFileDialog>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace lumen {

WidgetDesktop::WidgetDesktop()
    : SystemDesktop([] { QApplication::beep(); })
{}

QCoro::Task<std::optional<QString>> WidgetDesktop::run(QFileDialog *raw)
{
    // Deleted only after its answer was read: a panel deleted on close could vanish before the
    // awaiting code resumes.
    QPointer<QFileDialog> dialog = raw;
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

QCoro::Task<std::optional<QString>> WidgetDesktop::chooseFile(OpenPanel panel)
{
    auto *dialog = new QFileDialog(m_window);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, panel.confirm);
    dialog->setNameFilter(panel.filterName + u" ("_s + panel.patterns.join(u' ') + u')');
    // A filter can hold a hundred patterns; its name says enough.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    if (!panel.message.isEmpty())
        dialog->setWindowTitle(panel.message);
    auto answer = run(dialog);
    co_return co_await std::move(answer);
}

QCoro::Task<std::optional<QString>>
WidgetDesktop::chooseSaveLocation(QString proposedName, QString filterName, QStringList patterns)
{
    auto *dialog = new QFileDialog(m_window);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(filterName + u" ("_s + patterns.join(u' ') + u')');
    dialog->selectFile(proposedName);
    // A typed name without extension gets the first pattern's, so the file can be found again.
    if (!patterns.isEmpty() && patterns.constFirst().startsWith(u"*."_s))
        dialog->setDefaultSuffix(patterns.constFirst().mid(2));
    auto answer = run(dialog);
    co_return co_await std::move(answer);
}

} // namespace lumen
