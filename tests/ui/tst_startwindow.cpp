/*
 * Checks that the labels of the start window follow the store: they show the initial customer and
 * status, then those after a customer is added. The credentials come from a store in memory, so no
 * session service is needed.
 */
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "model/PublishStore.h"
#include "model/Secrets.h"
#include "ui/StartWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestStartWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsCustomerAndStatus()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        StartWindow window(store);
        window.show();
        // Collects the texts anew on each call, in the order in which the labels are found, and
        // the comparisons depend on that order.
        const auto texts = [&] {
            QStringList list;
            for (const QLabel *label : window.findChildren<QLabel *>())
                list.append(label->text());
            return list;
        };
        QCOMPARE(texts(), (QStringList{u"Brightfin"_s, u"Einmal einfügen, überall posten."_s}));
        store.addProfile(u"Café Nord"_s, QString());
        // No event loop runs in between, so the window has to update within addProfile() itself.
        QCOMPARE(texts(), (QStringList{u"Café Nord"_s, u"Kunde „Café Nord“ angelegt."_s}));
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        if (!qEnvironmentVariableIsEmpty("LUMEN_SCREENSHOTS"))
            shot.save(qEnvironmentVariable("LUMEN_SCREENSHOTS") + u"/start-window.png"_s);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestStartWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startwindow.moc"
