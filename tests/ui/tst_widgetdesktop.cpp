/*
 * Opens the real file panel through WidgetDesktop and answers it from a timer, once by choosing a
 * file and once by cancelling. The panel's label and filters are noted while it is open and
 * compared after the awaited call has returned.
 */
#include "Await.h"
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "ui/WidgetDesktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestWidgetDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filePanel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void filePanel()
    {
        QFETCH(bool, accept);
        const QString file = test::fileFixture(u"panel-choice.mp4"_s, "x");
        QWidget window;
        window.show();
        WidgetDesktop desktop;
        desktop.setWindow(&window);

        QString label;
        QStringList filters;
        // The panel is answered from the event loop, as a user would.
        QTimer::singleShot(50, &window, [&] {
            // The panel is found as a child of the window given to setWindow(), so this relies on
            // that parent.
            auto *dialog = window.findChild<QFileDialog *>();
            if (!dialog)
                return;
            label = dialog->labelText(QFileDialog::Accept);
            filters = dialog->nameFilters();
            if (accept) {
                // Typed into the name field, as the panel's directory listing loads asynchronously.
                if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
                    name->setText(file);
                // Called by name because accept() is protected in QFileDialog.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        Desktop::OpenPanel panel;
        panel.filterName = u"Videos und Bilder"_s;
        panel.patterns = {u"*.mp4"_s, u"*.jpg"_s};
        // Runs the event loop until the panel is answered, so the timer must be set before this
        // call.
        const std::optional<QString> chosen = test::run(desktop.chooseFile(panel));
        QCOMPARE(label, u"Auswählen"_s);
        // The name and both patterns are joined into one filter entry.
        QCOMPARE(filters, QStringList{u"Videos und Bilder (*.mp4 *.jpg)"_s});
        // Cancelling gives no value at all, not an empty path.
        QCOMPARE(chosen, accept ? std::optional(file) : std::nullopt);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestWidgetDesktop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_widgetdesktop.moc"
