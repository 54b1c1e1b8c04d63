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
    auto answer = runForAll(raw);
    const QStringList files = co_await std::move(answer);
    co_return files.isEmpty() ? std::nullopt : std::optional(files.constFirst());
}

QCoro::Task<QStringList> WidgetDesktop::runForAll(QFileDialog *raw)
{
    // Deleted only after its answer was read: a panel deleted on close could vanish before the
    // awaiting code resumes.
    QPointer<QFileDialog> dialog = raw;
    dialog->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
    auto finishing = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await std::move(finishing);
    if (!dialog)
        co_return QStringList{};
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    co_return result == QDialog::Accepted ? files : QStringList{};
}

QCoro::Task<std::optional<QString>> WidgetDesktop::chooseFile(OpenPanel panel)
{
    auto answer = run(openDialog(panel, QFileDialog::ExistingFile));
    co_return co_await std::move(answer);
}

QCoro::Task<QStringList> WidgetDesktop::chooseFiles(OpenPanel panel)
{
    auto answer = runForAll(openDialog(panel, QFileDialog::ExistingFiles));
    co_return co_await std::move(answer);
}

QFileDialog *WidgetDesktop::openDialog(const OpenPanel &panel, QFileDialog::FileMode mode)
{
    auto *dialog = new QFileDialog(m_window);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, panel.confirm);
    // Name "Bilder" with patterns "*.png" and "*.jpg" becomes "Bilder (*.png *.jpg)", the form
    // QFileDialog parses.
    dialog->setNameFilter(panel.filterName + u" ("_s + panel.patterns.join(u' ') + u')');
    // A filter can hold a hundred patterns; its name says enough.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    if (!panel.message.isEmpty())
        dialog->setWindowTitle(panel.message);
    return dialog;
}

// The first pattern alone decides the default suffix: "*.csv" gives "csv", while an empty list or
// one starting with "*" sets none.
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
