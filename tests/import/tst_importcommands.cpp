/*
 * Runs the two import commands of a PublishStore, saving the template and importing customers,
 * against a desktop that records panels, sounds and revealed files, and compares the status line,
 * the customer list and the bytes on disk. State is reset before a test function or data row runs,
 * and the store is dropped with it, so a test first writes the profile file if it needs one and
 * then builds its store. Results come back through the event loop, so the tests wait for the
 * status to change before they look at anything else.
 */
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "import/ProfileImport.h"
#include "model/ProfileFile.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// An unreadable or missing file gives the same empty array as an empty one, so a match with
// non-empty bytes also proves that the file is there.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestImportCommands : public QObject
{
    Q_OBJECT

    test::RecordingDesktop desktop;
    // Declared after desktop because it holds a pointer to it: members are destroyed in reverse
    // order, so the store goes first.
    std::unique_ptr<PublishStore> store;
    // Lives as long as the test object and is not emptied by init: the vorlage.txt of the first
    // test is still there when the "no extension" row saves under that name.
    QTemporaryDir dir;

    // The file must be written and closed before the store is built. Closing flushes QFile's
    // buffer, so the store finds the complete list.
    void startWith(const QList<Profile> &customers)
    {
        QFile file(ProfileFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeProfiles(customers));
        file.close();
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
    }

    // Imports the text (or these bytes) as the file the user picks, and waits for the outcome.
    void importFile(const QByteArray &bytes)
    {
        desktop.choice = test::fileFixture(u"kunden-import.txt"_s, bytes);
        // A marker that no outcome uses. Its disappearance is the sign that the import has
        // reported, even if the outcome equals a status shown earlier.
        store->report(u"vorher"_s, PublishStore::StatusKind::info);
        store->importProfiles();
        QTRY_VERIFY(store->status() != u"vorher"_s);
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        // Assigning a fresh value clears the recorded calls and the prepared choices but keeps the
        // object's address, so the pointer in a store that still exists stays valid until the
        // reset below.
        desktop = {};
        store.reset();
    }

    void templateIsWrittenByteForByte()
    {
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        const QString target = dir.filePath(u"vorlage.txt"_s);
        desktop.saveChoice = target;
        store->saveImportTemplate();
        QTRY_COMPARE(store->status(), u"Vorlage gesichert. Ausfüllen und über „Import“ wieder einlesen."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(desktop.savePanels.first().first(), u"Lumen Publish - Kunden-Vorlage.txt"_s);
        const QByteArray written = bytesOf(target);
        QCOMPARE(written, ProfileImport::exampleTemplate().toUtf8());
        // 24 line breaks and none at the end make 25 lines, the number the parser's own template
        // test expects.
        QCOMPARE(written.count('\n'), 24);
        // The bytes are spelled out so that the encoding itself is checked: e2 80 93 is the en
        // dash in UTF-8, c3 bc the ü. Starting directly with "#" also rules out a byte order mark.
        QVERIFY(written.startsWith("# Lumen Publish \xe2\x80\x93 Kunden-Vorlage\n"));
        QVERIFY(written.endsWith("Profil-Schl\xc3\xbcssel:"));
        QCOMPARE(desktop.revealed, QStringList{target});
    }

    void templateWithoutExtensionGetsTxt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << u"vorlage"_s << u"vorlage.txt"_s;
        QTest::newRow("own extension kept") << u"vorlage.md"_s << u"vorlage.md"_s;
        // Only the last path component decides: the dot in "kunden.2026" is no extension, so
        // "vorlage" still gets ".txt".
        QTest::newRow("dot in folder name only") << u"kunden.2026/vorlage"_s << u"kunden.2026/vorlage.txt"_s;
    }

    void templateWithoutExtensionGetsTxt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The folder has to exist because a save into a missing one fails, see
        // templateWriteFailure. mkpath also succeeds when the folder is already there, so
        // repeating it per row does no harm.
        QVERIFY(QDir(dir.path()).mkpath(u"kunden.2026"_s));
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        desktop.saveChoice = dir.filePath(typed);
        store->saveImportTemplate();
        QTRY_COMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(desktop.revealed, QStringList{dir.filePath(written)});
        QCOMPARE(bytesOf(dir.filePath(written)), ProfileImport::exampleTemplate().toUtf8());
    }

    void importOffersEveryPlainTextFile()
    {
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        store->importProfiles();
        QTRY_COMPARE(desktop.openPanels.size(), 1);
        const QStringList patterns = desktop.openPanels.first().patterns;
        for (const QString &pattern : {u"*.txt"_s, u"*.md"_s, u"*.csv"_s, u"*.log"_s})
            QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
        QVERIFY(!patterns.contains(u"*.png"_s));
    }

    void templateWriteFailure()
    {
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        desktop.saveChoice = dir.filePath(u"kein/ordner/vorlage.txt"_s);
        store->saveImportTemplate();
        QTRY_COMPARE(store->status(), u"Vorlage konnte nicht gesichert werden."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QVERIFY(desktop.revealed.isEmpty());
    }

    void cancelledPanelsChangeNothing()
    {
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        store->report(u"vorher"_s, PublishStore::StatusKind::info);
        store->saveImportTemplate();
        store->importProfiles();
        // A QTRY macro would pass at once, since the status already is the marker. The fixed wait
        // gives a late change time to show up.
        QTest::qWait(50);
        QCOMPARE(store->status(), u"vorher"_s);
        QCOMPARE(desktop.openPanels.size(), 1);
        QCOMPARE(desktop.openPanels.first().confirm, u"Importieren"_s);
        QCOMPARE(desktop.openPanels.first().message,
                 u"Textdatei mit Kunden wählen (Vorlage über „Vorlage sichern“)"_s);
        QVERIFY(desktop.openPanels.first().patterns.contains(u"*.md"_s));
        // Neither building a store nor a cancelled import may create the profile file.
        QVERIFY(!QFile::exists(ProfileFile::path()));
    }

    void exampleMergesByName()
    {
        // Differs from the template's "Brightfin" only in case, so it counts as the same customer:
        // one updated, Fennelhaus created, three in the list.
        Profile existing = ProfileImport::defaults(u"BRIGHTFIN"_s);
        existing.profileKey = u"PK-BF"_s;
        existing.caption = u"alt"_s;
        const Profile other = ProfileImport::defaults(u"Andere"_s);
        startWith({other, existing});
        importFile(ProfileImport::exampleTemplate().toUtf8());

        QCOMPARE(store->status(), u"1 Kunde angelegt, 1 aktualisiert."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(desktop.sounds, QStringList{u"Pop"_s});
        const QList<Profile> list = store->profiles();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[1].id, existing.id);        // same position, same identity
        QCOMPARE(list[1].profileKey, u"PK-BF"_s); // an empty key never erases one
        QCOMPARE(list[1].name, u"Brightfin"_s);   // everything else from the file
        QCOMPARE(list[1].postType, PostType::reel);
        QVERIFY(list[1].caption.startsWith(u"Neues Multicam-Set"_s));
        QCOMPARE(list[2].name, u"Fennelhaus"_s);
        QCOMPARE(store->currentID(), std::optional(existing.id)); // the first imported customer
        QCOMPARE(store->postType(), PostType::reel);
        QCOMPARE(ProfileFile().read(), std::optional(list));
    }

    void laterBlockUpdatesAnEarlierOne()
    {
        startWith({ProfileImport::defaults(u"Andere"_s)});
        // The second block matches the customer the first one has just created, ignoring case. It
        // overwrites name and text but has no key, so PK-1 stays.
        importFile("Kunde: Neu\nText: erst\nProfil-Schl\xc3\xbcssel: PK-1\n---\nKunde: neu\nText: "
                   "dann\nPasswort: x\n");
        QCOMPARE(store->status(),
                 u"1 Kunde angelegt, 1 aktualisiert. Passwörter wurden ignoriert und nicht gespeichert."_s);
        QCOMPARE(store->profiles().size(), 2);
        const Profile &merged = store->profiles().last();
        QCOMPARE(merged.name, u"neu"_s);
        QCOMPARE(merged.caption, u"dann"_s);
        QCOMPARE(merged.profileKey, u"PK-1"_s);
        QCOMPARE(store->currentID(), std::optional(merged.id));
        QCOMPARE(store->caption(), u"dann"_s);
        QVERIFY(!QString::fromUtf8(bytesOf(ProfileFile::path())).contains(u"Passwort"_s));
    }

    void createdCounts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("status");
        QTest::newRow("one") << QByteArray("Kunde: X") << u"1 Kunde angelegt."_s;
        QTest::newRow("three") << QByteArray("Kunde: X\nKunde: Y\nKunde: Z") << u"3 Kunden angelegt."_s;
        // Both blocks hit "Andere". The status counts blocks, not distinct customers, hence 2
        // updated with one customer in the list.
        QTest::newRow("none created")
            << QByteArray("Kunde: andere\nKunde: ANDERE") << u"0 Kunden angelegt, 2 aktualisiert."_s;
    }

    void createdCounts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, status);
        startWith({ProfileImport::defaults(u"Andere"_s)});
        importFile(file);
        QCOMPARE(store->status(), status);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("status");
        QTest::newRow("only comments")
            << QByteArray("# nur\n# Kommentare\n")
            << u"Keine Kunden gefunden. Jeder Kunde braucht eine Zeile „Kunde: Name“."_s;
        // The byte fc is ü in Latin-1 but cannot occur in UTF-8, so decoding fails and the file is
        // refused as a whole.
        QTest::newRow("latin-1")
            << QByteArray("Kunde: M\xfcller\n")
            << u"Die Datei konnte nicht gelesen werden. Bitte als UTF-8-Text speichern."_s;
        QTest::newRow("empty") << QByteArray()
                               << u"Keine Kunden gefunden. Jeder Kunde braucht eine Zeile „Kunde: Name“."_s;
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, status);
        const QList<Profile> before{ProfileImport::defaults(u"Andere"_s)};
        startWith(before);
        // Raw bytes are kept rather than decoded profiles, so a refused import that rewrote the
        // file in another layout would be noticed too.
        const QByteArray onDisk = bytesOf(ProfileFile::path());
        importFile(file);
        QCOMPARE(store->status(), status);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(store->profiles(), before);
        QCOMPARE(bytesOf(ProfileFile::path()), onDisk);
        QVERIFY(desktop.sounds.isEmpty());
    }
};

LUMEN_TEST_MAIN(TestImportCommands)
#include "tst_importcommands.moc"
