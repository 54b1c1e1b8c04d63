// Runs against the real Secret Service that the test script starts (an unlocked GNOME Keyring).
#include "TestEnvironment.h"

#include "model/Paths.h"
#include "model/PropertyList.h"
#include "model/Secrets.h"
#include "platform/SecretServiceStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

using Dictionary = QHash<QString, QString>;

// Other tests cut this array to 60 bytes or patch single positions in it, so a change to the bytes
// has to be carried over to those tests.
const QByteArray binaryPlist = QByteArray::fromHex(
    "62706c6973743030d2010203045c61797273686172652e6b6579556f746865725e4b45592d66726f6d2d706c697374650047"
    "007200fc00df0065080d1a202f000000000000010100000000000000050000000000000000000000000000003a");
// Kept as plain literals: moc cannot read raw strings that hold quotes.
const QByteArray xmlPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n"
                            "<dict>\n"
                            "\t<key>ayrshare.key</key>\n"
                            "\t<string>KEY-from-plist</string>\n"
                            "\t<key>other</key>\n"
                            "\t<string>Grüße</string>\n"
                            "</dict>\n"
                            "</plist>\n";
// Both forms of the file have to yield exactly these entries; takeOverFromOlderFile compares each
// of them with this.
const Dictionary plistEntries{{u"ayrshare.key"_s, u"KEY-from-plist"_s}, {u"other"_s, u"Grüße"_s}};

QString plistPath()
{
    return Paths::support() + u"/.secrets.plist"_s;
}

// Truncates first, so no tail of a longer earlier file remains. The QFile closes when the function
// returns, so the bytes are written out before the caller lets Secrets read them.
void writePlist(const QByteArray &bytes)
{
    QFile file(plistPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What another program sees: looked up by the item's attributes alone.
QString lookUpWithSecretTool(const QString &account)
{
    // A separate process shares none of this program's cache, so its answer comes from the service
    // itself.
    QProcess tool;
    tool.start(u"secret-tool"_s, {u"lookup"_s, u"service"_s, u"Lumen Publish"_s, u"account"_s, account});
    // Also false when the tool cannot be started. The marker equals no expected value, so the
    // comparison fails and shows it.
    if (!tool.waitForFinished(5000))
        return u"<timeout>"_s;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// The tests hold the keyring directly besides going through Secrets, so they can change the store
// without Secrets noticing and can check what was really stored.
class TestSecrets : public QObject
{
    Q_OBJECT

    std::shared_ptr<SecretServiceStore> keyring = std::make_shared<SecretServiceStore>();

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The order matters: user state
    // is reset, the keyring emptied, and the store installed last, so that the next load starts
    // from an empty state.
    void init()
    {
        test::resetUserState();
        const auto items = keyring->readAll();
        QVERIFY2(items, "the Secret Service of the test session is not reachable");
        // The loop walks the copy readAll() returned, so removing entries from the keyring does
        // not disturb the iteration.
        for (auto it = items->cbegin(); it != items->cend(); ++it)
            QVERIFY(keyring->remove(it.key()));
        Secrets::install(keyring);
    }

    void setStoresOneItemPerKey();
    void emptyValueRemovesTheEntry();
    void cacheIsFilledOnce();
    void takeOverFromOlderFile_data();
    void takeOverFromOlderFile();
    void credentialStoreWinsOverTheOlderFile();
    void unusableOlderFileIsLeftAlone_data();
    void unusableOlderFileIsLeftAlone();
    void olderFileStaysWhenTheStoreRefuses();
    void propertyListShapes_data();
    void propertyListShapes();
};

void TestSecrets::setStoresOneItemPerKey()
{
    // Secrets::set takes the value first and the key second, the reverse of the store's own
    // write().
    Secrets::set(u"sk-123 "_s, u"ayrshare.key"_s); // stored as given, no trimming
    Secrets::set(u"zwei"_s, u"second"_s);
    // The same entries are checked from three sides: what Secrets holds, what the keyring returns,
    // and what a foreign program finds.
    QCOMPARE(Secrets::load(), (Dictionary{{u"ayrshare.key"_s, u"sk-123 "_s}, {u"second"_s, u"zwei"_s}}));
    QCOMPARE(Secrets::apiKey(), u"sk-123 "_s);
    QCOMPARE(keyring->readAll(), std::optional(Secrets::load()));
    QCOMPARE(lookUpWithSecretTool(u"ayrshare.key"_s), u"sk-123 "_s);

    Secrets::set(u"neu"_s, u"ayrshare.key"_s); // replaces, never duplicates
    QCOMPARE(keyring->readAll()->value(u"ayrshare.key"_s), u"neu"_s);
    QCOMPARE(keyring->readAll()->size(), 2);
}

void TestSecrets::emptyValueRemovesTheEntry()
{
    Secrets::set(u"sk-123"_s, u"ayrshare.key"_s);
    // Setting an empty value means removal. Afterwards apiKey() gives an empty string, and the
    // entry is gone from the keyring rather than stored with no text.
    Secrets::set(QString(), u"ayrshare.key"_s);
    QVERIFY(!Secrets::load().contains(u"ayrshare.key"_s));
    QCOMPARE(Secrets::apiKey(), QString());
    QVERIFY(!keyring->readAll()->contains(u"ayrshare.key"_s));
    QCOMPARE(lookUpWithSecretTool(u"ayrshare.key"_s), QString());
    Secrets::set(QString(), u"never-there"_s); // removing a missing entry is harmless
}

void TestSecrets::cacheIsFilledOnce()
{
    QVERIFY(keyring->write(u"ayrshare.key"_s, u"first"_s));
    // This first read fills the cache. The changes below, to the keyring and through a new older
    // file, therefore stay unseen, and the file is not taken over either.
    QCOMPARE(Secrets::apiKey(), u"first"_s);
    // Changed behind the program's back: this run keeps what it loaded.
    QVERIFY(keyring->write(u"ayrshare.key"_s, u"second"_s));
    writePlist(xmlPlist);
    QCOMPARE(Secrets::apiKey(), u"first"_s);
    QVERIFY(!Secrets::load().contains(u"other"_s));
    QVERIFY(QFile::exists(plistPath()));
    // The next run sees the new state.
    Secrets::install(keyring);
    QCOMPARE(Secrets::apiKey(), u"second"_s);
}

void TestSecrets::takeOverFromOlderFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("xml") << xmlPlist;
    QTest::newRow("binary") << binaryPlist;
}

void TestSecrets::takeOverFromOlderFile()
{
    QFETCH(QByteArray, bytes);
    writePlist(bytes);
    // Loading is what takes the file over, so it has to come before the two checks below: the
    // entries are now in the keyring and the file is gone.
    QCOMPARE(Secrets::load(), plistEntries);
    QVERIFY(!QFile::exists(plistPath()));
    QCOMPARE(keyring->readAll(), std::optional(plistEntries));
}

void TestSecrets::credentialStoreWinsOverTheOlderFile()
{
    QVERIFY(keyring->write(u"ayrshare.key"_s, u"from-keyring"_s));
    writePlist(xmlPlist);
    // The merge goes key by key: ayrshare.key keeps the keyring's value, while other, which the
    // keyring lacks, comes from the file.
    const Dictionary expected{{u"ayrshare.key"_s, u"from-keyring"_s}, {u"other"_s, u"Grüße"_s}};
    QCOMPARE(Secrets::load(), expected);
    QCOMPARE(keyring->readAll(), std::optional(expected));
    QVERIFY(!QFile::exists(plistPath()));
}

void TestSecrets::unusableOlderFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("array root") << QByteArray::fromHex(
        "62706c6973743030a1015161080a000000000000010100000000000000020000000000000000000000000000000c");
    QTest::newRow("integer value") << QByteArray::fromHex(
        "62706c6973743030d10102516e1001080b0d000000000000010100000000000000030000000000000000000000000000000"
        "f");
    QTest::newRow("xml integer") << QByteArray(
        "<plist><dict><key>a</key><integer>1</integer></dict></plist>");
    // The binary format keeps its trailer at the end, so a shortened file has lost the way to its
    // objects.
    QTest::newRow("binary cut short") << binaryPlist.left(60);
    QTest::newRow("text") << QByteArray("ayrshare.key=abc");
    QTest::newRow("empty") << QByteArray();
}

void TestSecrets::unusableOlderFileIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    writePlist(bytes);
    QCOMPARE(Secrets::load(), Dictionary());
    // A file that could not be read stays on disk, since deleting it would lose whatever it holds.
    QVERIFY(QFile::exists(plistPath()));
}

namespace {

// Reads like the keyring but refuses every write.
class RefusingStore final : public CredentialStore
{
public:
    // An empty dictionary, not nullopt: init() shows that nullopt stands for a store that cannot
    // be reached, while this one answers and is empty.
    std::optional<Dictionary> readAll() override { return Dictionary(); }
    bool write(const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
};

} // namespace

void TestSecrets::olderFileStaysWhenTheStoreRefuses()
{
    // Replaces the real keyring that init() installed, and has to happen before the load that
    // would take the file over.
    Secrets::install(std::make_shared<RefusingStore>());
    writePlist(xmlPlist);
    QCOMPARE(Secrets::load(), plistEntries); // usable in this run …
    QVERIFY(QFile::exists(plistPath()));     // … and not lost for the next
}

void TestSecrets::propertyListShapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    // Compared just for readable input; the rows that cannot be read carry 0 as a filler.
    QTest::addColumn<int>("entries");

    QTest::newRow("xml") << xmlPlist << true << 2;
    QTest::newRow("binary") << binaryPlist << true << 2;
    QTest::newRow("binary, long strings")
        << QByteArray::fromHex(
               "62706c6973743030d101025f101461616161616161616161616161616161616161615f10146262626262626262626"
               "262626262"
               "626262626262080b220000000000000101000000000000000300000000000000000000000000000039")
        << true << 1;
    // An empty dictionary is a valid result with no entries, which differs from the failure
    // reported for broken input.
    QTest::newRow("xml empty dict") << QByteArray("<plist version=\"1.0\"><dict/></plist>") << true << 0;
    // An empty string is still a value, so its key counts as an entry.
    QTest::newRow("xml empty string")
        << QByteArray("<plist><dict><key>k</key><string/></dict></plist>") << true << 1;
    QTest::newRow("xml key without value")
        << QByteArray("<plist><dict><key>k</key></dict></plist>") << false << 0;
    QTest::newRow("xml nested dict") << QByteArray("<plist><dict><key>k</key><dict/></dict></plist>") << false
                                     << 0;
    QTest::newRow("xml two roots") << QByteArray("<plist><dict/><dict/></plist>") << false << 0;
    QTest::newRow("xml broken") << QByteArray("<plist><dict><key>k</key><string>v</dict>") << false << 0;
    QTest::newRow("xml entity") << QByteArray("<plist><dict><key>k</key><string>&x;</string></dict></plist>")
                                << false << 0;
    // QByteArray copies on write, so patching this copy leaves binaryPlist as it is for the other
    // rows.
    QByteArray badOffset = binaryPlist;
    badOffset[badOffset.size() - 1] = char(0xff); // offset table beyond the file
    QTest::newRow("binary bad table") << badOffset << false << 0;
    QByteArray badRef = binaryPlist;
    badRef[9] = char(0x7f); // a key reference to no object
    QTest::newRow("binary bad reference") << badRef << false << 0;
    QTest::newRow("only the magic") << QByteArray("bplist00") << false << 0;
}

void TestSecrets::propertyListShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(int, entries);
    // This checks whether the data is accepted and how many entries come out;
    // takeOverFromOlderFile compares the contents themselves.
    const auto dictionary = PropertyList::readStringDictionary(bytes);
    QCOMPARE(dictionary.has_value(), readable);
    if (dictionary)
        QCOMPARE(dictionary->size(), entries);
}

LUMEN_TEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
