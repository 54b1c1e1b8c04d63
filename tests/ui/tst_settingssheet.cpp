// The settings sheet against the credential store of the desktop session (the test script starts an
// unlocked one on a private bus).
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "model/PublishStore.h"
#include "model/Secrets.h"
#include "platform/SecretServiceStore.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestSettingsSheet : public QObject
{
    Q_OBJECT

    std::shared_ptr<SecretServiceStore> keyring = std::make_shared<SecretServiceStore>();

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        QVERIFY2(keyring->readAll(), "the Secret Service of the test session is not reachable");
        QVERIFY(keyring->remove(Secrets::apiKeyEntry.toString()));
        Secrets::install(keyring);
    }

    void savesTheTrimmedKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: no entry
        QTest::newRow("plain") << u"sk-live-123"_s << u"sk-live-123"_s;
        QTest::newRow("blanks around") << u"  sk-live-123  "_s << u"sk-live-123"_s;
        QTest::newRow("trailing line break") << u"sk-live-123\n"_s << u"sk-live-123"_s;
        QTest::newRow("only blanks removes") << u"    "_s << QString();
        QTest::newRow("empty removes") << QString() << QString();
    }

    void savesTheTrimmedKey()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(keyring->write(Secrets::apiKeyEntry.toString(), u"sk-alt"_s));
        Secrets::install(keyring); // forget the cached copy, as a new run would
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});

        SettingsSheet sheet(store);
        QCOMPARE(sheet.keyField()->text(), u"sk-alt"_s); // what is stored, read as the sheet opens
        sheet.keyField()->setText(typed);
        QSignalSpy changed(&store, &PublishStore::changed);
        QSignalSpy dismissed(&sheet, &SheetFrame::dismissed);
        sheet.save();
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(changed.size() >= 1); // views depending on the key redraw
        QCOMPARE(store.status(), u"Einstellungen gesichert."_s);
        QCOMPARE(store.statusKind(), PublishStore::StatusKind::ok);

        const auto items = keyring->readAll();
        QVERIFY(items);
        QCOMPARE(items->value(Secrets::apiKeyEntry.toString()), stored);
        QCOMPARE(items->contains(Secrets::apiKeyEntry.toString()), !stored.isEmpty());

        // The next opening shows what was stored.
        Secrets::install(keyring);
        SettingsSheet again(store);
        QCOMPARE(again.keyField()->text(), stored);
    }

    void cancellingStoresNothing()
    {
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        store.report(u"vorher"_s, PublishStore::StatusKind::info);
        SettingsSheet sheet(store);
        sheet.keyField()->setText(u"sk-getippt"_s);
        sheet.dismiss();
        QVERIFY(!keyring->readAll()->contains(Secrets::apiKeyEntry.toString()));
        QCOMPARE(store.status(), u"vorher"_s);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestSettingsSheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingssheet.moc"
