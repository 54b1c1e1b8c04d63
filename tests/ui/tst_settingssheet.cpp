// The settings sheet against the credential store of the desktop session (the test script starts an
// unlocked one on a private bus).
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "model/UserDefaults.h"
#include "platform/SecretServiceStore.h"
#include "app/AheadExport.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

// The same store object is read directly by the tests and handed to Secrets, so an entry can be
// checked in the credential store itself, past whatever copy Secrets keeps in memory.
class TestSettingsSheet : public QObject
{
    Q_OBJECT

    std::shared_ptr<SecretServiceStore> keyring = std::make_shared<SecretServiceStore>();

private Q_SLOTS:
    // Runs before each test function and again before each data row, so no row sees the entries of
    // the one before.
    void init()
    {
        test::resetUserState();
        QVERIFY2(keyring->readAll(), "the Secret Service of the test session is not reachable");
        // The entries live in the session's credential store and outlast a row. Removing one that
        // is not there has to succeed as well: after cancellingStoresNothing all three are absent
        // when the next test starts.
        for (QStringView entry : {Secrets::apiKeyEntry, Secrets::xApiKeyEntry, Secrets::xApiSecretEntry})
            QVERIFY(keyring->remove(entry.toString()));
        // Installed last, when the entries are gone, so that Secrets cannot pick up a key left by
        // the previous row.
        Secrets::install(keyring);
    }

    void savesTheTrimmedKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: no entry
        QTest::newRow("plain") << u"sk-live-123"_s << u"sk-live-123"_s;
        QTest::newRow("blanks around") << u"  sk-live-123  "_s << u"sk-live-123"_s;
        QTest::newRow("trailing line break") << u"sk-live-123\n"_s << u"sk-live-123"_s;
        // Four blanks trim to nothing, and nothing means no entry: the seeded key has to disappear
        // rather than be replaced by an empty one.
        QTest::newRow("only blanks removes") << u"    "_s << QString();
        QTest::newRow("empty removes") << QString() << QString();
    }

    void savesTheTrimmedKey()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The old key gives the removing rows something to remove. Without it they would pass even
        // if save() did nothing.
        QVERIFY(keyring->write(Secrets::apiKeyEntry.toString(), u"sk-alt"_s));
        Secrets::install(keyring); // forget the cached copy, as a new run would
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});

        SettingsSheet sheet(store);
        QCOMPARE(sheet.keyField()->text(), u"sk-alt"_s); // what is stored, read as the sheet opens
        sheet.keyField()->setText(typed);
        // The spies start after the field is filled, so they count only what save() sets off.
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
        // For a missing entry value() yields an empty string, which equals an empty stored one.
        // Only this check tells "removed" from "kept with an empty value".
        QCOMPARE(items->contains(Secrets::apiKeyEntry.toString()), !stored.isEmpty());

        // The next opening shows what was stored.
        Secrets::install(keyring);
        SettingsSheet again(store);
        QCOMPARE(again.keyField()->text(), stored);
    }

    // The X app's key and secret follow the API key's rules: trimmed, an empty field removes the entry,
    // and they live in the credential store only.
    void savesTheXAppCredentials_data()
    {
        QTest::addColumn<QString>("typedKey");
        QTest::addColumn<QString>("typedSecret");
        QTest::addColumn<QString>("storedKey"); // empty: no entry
        QTest::addColumn<QString>("storedSecret");
        QTest::newRow("both") << u"xk-123"_s << u"xs-456"_s << u"xk-123"_s << u"xs-456"_s;
        QTest::newRow("blanks and line breaks around")
            << u"  xk-123\n"_s << u"\txs-456  "_s << u"xk-123"_s << u"xs-456"_s;
        // The two fields are handled independently: xk-123 replaces xk-alt while the three blanks
        // remove xs-alt.
        QTest::newRow("secret emptied removes it") << u"xk-123"_s << u"   "_s << u"xk-123"_s << QString();
        QTest::newRow("both emptied") << QString() << QString() << QString() << QString();
    }

    // Both entries are seeded, changed through the sheet and then looked up in four places: the
    // credential store, the store's notes, the files on disk and a newly opened sheet.
    void savesTheXAppCredentials()
    {
        QFETCH(QString, typedKey);
        QFETCH(QString, typedSecret);
        QFETCH(QString, storedKey);
        QFETCH(QString, storedSecret);
        QVERIFY(keyring->write(Secrets::xApiKeyEntry.toString(), u"xk-alt"_s));
        QVERIFY(keyring->write(Secrets::xApiSecretEntry.toString(), u"xs-alt"_s));
        Secrets::install(keyring);
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        // The note about the X keys matters only to a post that goes to X, so the channel is
        // chosen before the notes are asked for.
        store.setChannels({Channel::x});
        store.setPostType(PostType::post);
        const QString note = u"X braucht die Schlüssel deiner eigenen X-App (Einstellungen)."_s;

        SettingsSheet sheet(store);
        QCOMPARE(sheet.xKeyField()->text(), u"xk-alt"_s);
        QCOMPARE(sheet.xSecretField()->text(), u"xs-alt"_s);
        // Both fields hide their content, and since they show only dots, each needs a name that a
        // screen reader can announce.
        for (QLineEdit *field : {sheet.xKeyField(), sheet.xSecretField()}) {
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QVERIFY(!field->accessibleName().isEmpty());
        }
        // With both old entries in place the note must be absent. If it shows after save(), the
        // emptied field brought it about.
        QVERIFY(!store.notes().contains(note));
        sheet.xKeyField()->setText(typedKey);
        sheet.xSecretField()->setText(typedSecret);
        sheet.save();
        QCOMPARE(store.status(), u"Einstellungen gesichert."_s);

        // Read from the credential store and not through Secrets, whose copy in memory could hide
        // a write that never arrived.
        const auto items = keyring->readAll();
        QVERIFY(items);
        QCOMPARE(items->contains(Secrets::xApiKeyEntry.toString()), !storedKey.isEmpty());
        QCOMPARE(items->contains(Secrets::xApiSecretEntry.toString()), !storedSecret.isEmpty());
        QCOMPARE(items->value(Secrets::xApiKeyEntry.toString()), storedKey);
        QCOMPARE(items->value(Secrets::xApiSecretEntry.toString()), storedSecret);
        // The notes follow at once.
        QCOMPARE(store.notes().contains(note), storedKey.isEmpty() || storedSecret.isEmpty());

        // Nothing of them reaches a file of the program: not the customer file, not the settings.
        for (const QString &folder :
             {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)}) {
            // Hidden files and subfolders are included, as settings and data files often lie in
            // nested or dotted places that a plain listing skips.
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                // An empty key is left out because every file contains the empty byte sequence,
                // which would fail the rows that remove the key.
                if (!storedKey.isEmpty() && file.open(QIODevice::ReadOnly))
                    QVERIFY2(!file.readAll().contains(storedKey.toUtf8()), qPrintable(file.fileName()));
            }
        }

        Secrets::install(keyring);
        SettingsSheet again(store);
        QCOMPARE(again.xKeyField()->text(), storedKey);
        QCOMPARE(again.xSecretField()->text(), storedSecret);
    }

    // init() leaves no entries behind, so any entry found at the end would have been written by
    // the dismissed sheet.
    void cancellingStoresNothing()
    {
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        // A status of its own makes silence visible: a save would have replaced "vorher" with the
        // message that the settings are stored.
        store.report(u"vorher"_s, PublishStore::StatusKind::info);
        SettingsSheet sheet(store);
        sheet.keyField()->setText(u"sk-getippt"_s);
        sheet.xKeyField()->setText(u"xk-getippt"_s);
        sheet.xSecretField()->setText(u"xs-getippt"_s);
        sheet.dismiss();
        QVERIFY(!keyring->readAll()->contains(Secrets::apiKeyEntry.toString()));
        QVERIFY(!keyring->readAll()->contains(Secrets::xApiKeyEntry.toString()));
        QVERIFY(!keyring->readAll()->contains(Secrets::xApiSecretEntry.toString()));
        QCOMPARE(store.status(), u"vorher"_s);
    }

    // "Medien im Voraus vorbereiten": on by default, switched at once when saved, kept for the next
    // start; cancelled, nothing changes.
    void preparingAheadIsAPreference()
    {
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        SettingsSheet sheet(store);
        QCheckBox *box = sheet.prepareAheadBox();
        QCOMPARE(box->text(), u"Medien im Voraus vorbereiten"_s);
        QVERIFY(box->isChecked());
        // Reached by Tab and switched by Space, as every switch of the sheet.
        QVERIFY(box->focusPolicy() & Qt::TabFocus);
        // The key press goes to the box itself and changes only the box. The store hears of it on
        // save(), which is why dismissing leaves preparation enabled.
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        sheet.dismiss();
        QVERIFY(store.aheadExport().enabled());

        SettingsSheet again(store);
        again.prepareAheadBox()->setChecked(false);
        again.save();
        QVERIFY(!store.aheadExport().enabled());
        QCOMPARE(UserDefaults::value(u"prepareAhead"_s).toBool(), false);
        // A store starts with preparation on unless a preference says otherwise, so a second store
        // that starts with it off has read the saved value.
        PublishStore next(PublishStore::Services{&desktop});
        QVERIFY(!next.aheadExport().enabled());
        QVERIFY(!SettingsSheet(next).prepareAheadBox()->isChecked());
    }
};

int main(int argc, char *argv[])
{
    // The folders are isolated before the application, the test object with its credential store
    // and any PublishStore exist, since each of them may look up a path. The order is the reason
    // for a hand-written main.
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestSettingsSheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingssheet.moc"
