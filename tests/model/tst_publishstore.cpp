/*
 * Drives PublishStore through its public methods and checks the places where an action can show:
 * the composer's values, the customer list, the file and remembered id on disk, and the sounds
 * played on the desktop. The store takes in the customer file and the remembered id when it is
 * built, so tests plant those first and call makeStore() afterwards. Selecting a customer copies
 * its preset into the composer; saving copies the composer back. Lists are compared in memory and
 * on disk, since a list can change without reaching the disk.
 */
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "model/Paths.h"
#include "model/ProfileFile.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "model/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Makes a customer whose texts begin with its name and whose volumes, 33 and 44, differ from the
// starter's 80 and 20, so an assertion can tell whose preset the composer holds. The id is new on
// every call: keep the returned value, because a second call with the same name makes a different
// customer.
Profile customer(const QString &name, PostType type = PostType::post, Ratio ratio = Ratio::feed)
{
    Profile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.channels = {Channel::x, Channel::instagram};
    p.caption = name + u" caption"_s;
    p.location = name + u" location"_s;
    p.postType = type;
    p.ratio = ratio;
    p.music = MusicMode::none;
    p.musicVolume = 33;
    p.originalVolume = 44;
    p.profileKey = name + u"-key"_s;
    return p;
}

void writeCustomers(const QList<Profile> &profiles)
{
    QFile file(ProfileFile::path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encodeProfiles(profiles));
}

// Reads the file afresh, without asking a store. No value means either that the file cannot be
// opened or that its bytes do not decode, so tests about a missing file use QFile::exists()
// instead.
std::optional<QList<Profile>> customersOnDisk()
{
    QFile file(ProfileFile::path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeProfiles(file.readAll());
}

// The stored text has the form of identifierText(), upper case with hyphens. Compare it with that,
// not with QUuid::toString(), which gives lower case in braces.
QString rememberedID()
{
    return UserDefaults::value(u"currentProfile"_s).toString();
}

} // namespace

class TestPublishStore : public QObject
{
    Q_OBJECT

    test::RecordingDesktop desktop;

    // The store gets desktop as a plain pointer, so it must not outlive the test object; the
    // stores here are locals and end with their test.
    std::unique_ptr<PublishStore> makeStore()
    {
        return std::make_unique<PublishStore>(PublishStore::Services{&desktop});
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        // The new credential store holds no API key, which selectRefreshesConnectionsAfterwards()
        // relies on.
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        desktop.sounds.clear();
    }

    void firstLaunchUsesTheStarterWithoutWriting();
    void startUpAppliesTheRememberedCustomer_data();
    void startUpAppliesTheRememberedCustomer();
    void applyEnforcesVerticalFormats();
    void formatRule();
    void everyAssignmentNotifies();
    void selectAppliesAndReports();
    void selectOfCurrentDiscardsComposerChangesOnly();
    void selectRefreshesConnectionsAfterwards();
    void saveCurrentStoresTheComposer();
    void addProfileTwiceGivesTwoCustomers();
    void updateProfileKeepsThePreset();
    void deleteCurrentAppliesTheFirst();
    void deletingTheLastCustomerRestoresTheStarter();
    void operationsWithoutCurrentCustomerDoNothing();
    void failedWriteIsSilent();
    void toggle();
};

// With no file and nothing remembered the store falls back to the starter. It remembers the
// starter's id at once, but the customer file appears only when something is saved.
void TestPublishStore::firstLaunchUsesTheStarterWithoutWriting()
{
    auto store = makeStore();
    QCOMPARE(store->profiles(), Profile::starter());
    const Profile &starter = Profile::starter().first();
    QCOMPARE(starter.name, u"Brightfin"_s);
    QCOMPARE(starter.caption, u"Neues Multicam-Set ist online 🎬 Drei Kameras, ein Abend, voller Sound. "
                              u"Jetzt ansehen!\n\n#brightfin #djset #seestadt"_s);
    QCOMPARE(store->currentID(), std::optional(starter.id));
    QCOMPARE(store->channels().size(), 9);
    QCOMPARE(store->postType(), PostType::reel);
    QCOMPARE(store->ratio(), Ratio::portrait);
    QCOMPARE(store->music(), MusicMode::original);
    QCOMPARE(store->musicVolume(), 80.0);
    QCOMPARE(store->originalVolume(), 20.0);
    QCOMPARE(store->status(), u"Einmal einfügen, überall posten."_s);
    QCOMPARE(store->statusKind(), PublishStore::StatusKind::info);
    QCOMPARE(store->focus(), QPointF(0.5, 0.5));
    QCOMPARE(store->when(), When::now);
    QCOMPARE(store->connected(), std::nullopt);
    QVERIFY(!store->media());
    QCOMPARE(rememberedID(), identifierText(starter.id));
    QVERIFY(!QFile::exists(ProfileFile::path()));
    QVERIFY(desktop.sounds.isEmpty());
    // The planned time starts one hour ahead, and the range allows for the time the test itself
    // takes. If 200 ms have passed since the store was built, 3599.8 seconds are left, which
    // secsTo() cuts to 3599; about nine seconds of delay still pass.
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(store->scheduleDate());
    QVERIFY2(ahead > 3590 && ahead <= 3600, qPrintable(QString::number(ahead)));
}

void TestPublishStore::startUpAppliesTheRememberedCustomer_data()
{
    QTest::addColumn<QString>("remembered"); // "second" = the second customer's id in upper case
    QTest::addColumn<QString>("expected");
    QTest::newRow("remembered") << u"second"_s << u"Zweiter"_s;
    QTest::newRow("lower case") << u"second-lower"_s << u"Zweiter"_s;
    QTest::newRow("deleted elsewhere") << QUuid::createUuid().toString(QUuid::WithoutBraces) << u"Erster"_s;
    QTest::newRow("not an identifier") << u"banana"_s << u"Erster"_s;
    QTest::newRow("nothing remembered") << QString() << u"Erster"_s;
}

void TestPublishStore::startUpAppliesTheRememberedCustomer()
{
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    const QList<Profile> customers{customer(u"Erster"_s), customer(u"Zweiter"_s, PostType::job, Ratio::wide)};
    writeCustomers(customers);
    // The ids are created in this function and unknown to the data table, so the table uses the
    // words second and second-lower, which are swapped for the real id here.
    if (remembered == u"second")
        remembered = identifierText(customers[1].id);
    else if (remembered == u"second-lower")
        remembered = identifierText(customers[1].id).toLower();
    if (!remembered.isNull())
        UserDefaults::setValue(u"currentProfile"_s, remembered);

    auto store = makeStore();
    QCOMPARE(store->profiles(), customers);
    QVERIFY(store->currentProfile());
    QCOMPARE(store->currentProfile()->name, expected);
    QCOMPARE(store->caption(), expected + u" caption"_s);
    QCOMPARE(store->location(), expected + u" location"_s);
    QCOMPARE(store->channels(), (ChannelSet{Channel::x, Channel::instagram}));
    QCOMPARE(store->music(), MusicMode::none);
    QCOMPARE(store->musicVolume(), 33.0);
    QCOMPARE(store->originalVolume(), 44.0);
    // Start-up writes the id it settled on back to the defaults: after banana that is the first
    // customer's id, and an id remembered in lower case now stands in upper case.
    QCOMPARE(rememberedID(), identifierText(store->currentProfile()->id));
    // Start-up writes nothing, not even the file it just read.
    QCOMPARE(customersOnDisk(), std::optional(customers));
}

void TestPublishStore::applyEnforcesVerticalFormats()
{
    const Profile story = customer(u"Story"_s, PostType::story, Ratio::feed);
    writeCustomers({story});
    auto store = makeStore();
    QCOMPARE(store->postType(), PostType::story);
    QCOMPARE(store->ratio(), Ratio::portrait);
    // The stored customer keeps its own format until it is saved.
    QCOMPARE(store->profiles().first().ratio, Ratio::feed);
    // apply() leaves the medium, focus, music file, timing, status and flags alone.
    store->setFocus({0.1, 0.9});
    store->setWhen(When::later);
    store->setMusicURL(QUrl::fromLocalFile(u"/tmp/song.mp3"_s));
    store->setShowSettings(true);
    store->apply(customer(u"Other"_s));
    QCOMPARE(store->focus(), QPointF(0.1, 0.9));
    QCOMPARE(store->when(), When::later);
    QCOMPARE(store->musicURL(), std::optional(QUrl::fromLocalFile(u"/tmp/song.mp3"_s)));
    QVERIFY(store->showSettings());
    QCOMPARE(store->status(), u"Einmal einfügen, überall posten."_s);
}

// The rule sits in setPostType(), not in setRatio(): a reel or story forces portrait at the moment
// the type is assigned, while post and job leave the format as it is. The earlier format is not
// remembered.
void TestPublishStore::formatRule()
{
    auto store = makeStore();
    store->setPostType(PostType::post);
    store->setRatio(Ratio::wide);
    store->setPostType(PostType::reel);
    QCOMPARE(store->ratio(), Ratio::portrait);
    store->setPostType(PostType::post);
    QCOMPARE(store->ratio(), Ratio::portrait); // switching back does not restore 16:9

    // Assigning the format alone runs no rule …
    store->setPostType(PostType::reel);
    store->setRatio(Ratio::square);
    QCOMPARE(store->ratio(), Ratio::square);
    // … but assigning the same post type again does.
    store->setPostType(PostType::reel);
    QCOMPARE(store->ratio(), Ratio::portrait);

    store->setPostType(PostType::job);
    store->setRatio(Ratio::wide);
    store->setPostType(PostType::job);
    QCOMPARE(store->ratio(), Ratio::wide);
}

void TestPublishStore::everyAssignmentNotifies()
{
    auto store = makeStore();
    QSignalSpy changed(store.get(), &PublishStore::changed);
    QSignalSpy caption(store.get(), &PublishStore::captionChanged);
    QSignalSpy ratio(store.get(), &PublishStore::ratioChanged);

    store->setCaption(store->caption()); // same value: observers still hear of it
    QCOMPARE(caption.size(), 1);
    QCOMPARE(changed.size(), 1);

    store->setPostType(PostType::post);
    store->setRatio(Ratio::wide);
    // The two setters above have signalled as well; without clearing, their signals would be added
    // to the counts expected below.
    changed.clear();
    ratio.clear();
    store->setPostType(PostType::story); // post type, then the rule's format
    QCOMPARE(ratio.size(), 1);
    QCOMPARE(changed.size(), 2);

    changed.clear();
    store->notifyChanged();
    QCOMPARE(changed.size(), 1);
}

void TestPublishStore::selectAppliesAndReports()
{
    const QList<Profile> customers{customer(u"Erster"_s),
                                   customer(u"Zweiter"_s, PostType::reel, Ratio::wide)};
    writeCustomers(customers);
    auto store = makeStore();
    store->select(customers[1].id);
    QCOMPARE(store->currentID(), std::optional(customers[1].id));
    QCOMPARE(store->postType(), PostType::reel);
    QCOMPARE(store->ratio(), Ratio::portrait);
    QCOMPARE(store->status(), u"Kunde „Zweiter“ geladen."_s);
    QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
    QCOMPARE(rememberedID(), identifierText(customers[1].id));
    QVERIFY(desktop.sounds.isEmpty());

    // This status serves as a marker. An unknown id must leave it standing, which shows that
    // select() neither loaded nor reported anything.
    store->report(u"vorher"_s, PublishStore::StatusKind::info);
    store->select(QUuid::createUuid());
    QCOMPARE(store->status(), u"vorher"_s);
    QCOMPARE(store->currentID(), std::optional(customers[1].id));
}

void TestPublishStore::selectOfCurrentDiscardsComposerChangesOnly()
{
    const Profile stored = customer(u"Erster"_s);
    writeCustomers({stored});
    auto store = makeStore();

    const MediaItem media{QUrl::fromLocalFile(u"/tmp/a.mp4"_s), MediaItem::Kind::video, {}, {1080, 1920}, 12};
    const QDateTime planned = QDateTime::currentDateTimeUtc().addDays(2);
    store->setMedia(media);
    store->setFocus({0.2, 0.3});
    store->setMusicURL(QUrl::fromLocalFile(u"/tmp/song.mp3"_s));
    store->setWhen(When::later);
    store->setScheduleDate(planned);
    store->setChannels({Channel::youtube});
    store->setCaption(u"edited"_s);
    store->setLocation(u"elsewhere"_s);
    // No setRatio() is needed: switching to reel moves the format from feed to portrait, so the
    // ratio compared after select() really has to be brought back.
    store->setPostType(PostType::reel);
    store->setMusic(MusicMode::own);
    store->setMusicVolume(1);
    store->setOriginalVolume(2);

    // Selecting the customer that is already current is not skipped; it loads the stored preset
    // again. Medium, focus, music file and timing are not part of a Profile and therefore stay.
    store->select(stored.id);
    QCOMPARE(store->channels(), (ChannelSet{Channel::x, Channel::instagram}));
    QCOMPARE(store->caption(), stored.caption);
    QCOMPARE(store->location(), stored.location);
    QCOMPARE(store->postType(), stored.postType);
    QCOMPARE(store->ratio(), stored.ratio);
    QCOMPARE(store->music(), stored.music);
    QCOMPARE(store->musicVolume(), stored.musicVolume);
    QCOMPARE(store->originalVolume(), stored.originalVolume);
    // The focus belongs to the medium: it stays with it.
    MediaItem focused = media;
    focused.focus = {0.2, 0.3};
    QCOMPARE(store->media(), std::optional(focused));
    QCOMPARE(store->focus(), QPointF(0.2, 0.3));
    QCOMPARE(store->musicURL(), std::optional(QUrl::fromLocalFile(u"/tmp/song.mp3"_s)));
    QCOMPARE(store->when(), When::later);
    QCOMPARE(store->scheduleDate(), planned);
}

void TestPublishStore::selectRefreshesConnectionsAfterwards()
{
    auto store = makeStore();
    // connected() starts without a value, so a known state is planted first; otherwise ending
    // without one would prove nothing. The first check below runs before the event loop does, and
    // QTRY_COMPARE then keeps the loop running until the value is gone.
    store->setConnected(QSet<QString>{u"instagram"_s});
    store->select(store->profiles().first().id);
    // The check starts only after select() has returned …
    QVERIFY(store->connected().has_value());
    // … and without an API key it makes the state undetermined.
    QTRY_COMPARE(store->connected(), std::nullopt);
    QVERIFY(!store->checkingConnections());
}

void TestPublishStore::saveCurrentStoresTheComposer()
{
    const Profile stored = customer(u"Erster"_s);
    writeCustomers({customer(u"Vorher"_s), stored});
    // Makes the second customer current, so a save that went to the first entry would be noticed.
    UserDefaults::setValue(u"currentProfile"_s, identifierText(stored.id));
    auto store = makeStore();

    store->setChannels({Channel::indeed, Channel::youtube, Channel::instagram});
    store->setCaption(u"neu"_s);
    store->setPostType(PostType::job);
    store->setRatio(Ratio::square);
    store->setMusic(MusicMode::own);
    store->setMusicVolume(12.5);
    store->saveCurrent();

    Profile expected = stored;
    // The channels were given as indeed, youtube, instagram but are stored in a fixed order, not
    // in the order of choosing. Name, id, key, location and original volume were not touched, so
    // they must keep the stored values.
    expected.channels = {Channel::instagram, Channel::youtube, Channel::indeed};
    expected.caption = u"neu"_s;
    expected.postType = PostType::job;
    expected.ratio = Ratio::square;
    expected.music = MusicMode::own;
    expected.musicVolume = 12.5;
    QCOMPARE(store->profiles().at(1), expected);
    QCOMPARE(store->profiles().size(), 2);
    QCOMPARE(customersOnDisk()->at(1), expected);
    QCOMPARE(store->status(), u"Kunde „Erster“ gespeichert."_s);
    QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
    QCOMPARE(desktop.sounds, QStringList{u"Pop"_s});

    // An empty choice is saved as it is, neither refused nor replaced by the old channels;
    // decoding accepts an empty list too.
    store->setChannels({});
    store->saveCurrent();
    QVERIFY(customersOnDisk()->at(1).channels.isEmpty());
}

void TestPublishStore::addProfileTwiceGivesTwoCustomers()
{
    auto store = makeStore();
    store->setCaption(u"Text"_s);
    store->addProfile(u"Neu"_s, u"PK"_s);
    // Each id is read right after its addProfile(), which makes the new customer current; after
    // the second call the first id could no longer be had this way.
    const QUuid first = *store->currentID();
    store->addProfile(u"Neu"_s, QString());
    const QUuid second = *store->currentID();

    QVERIFY(first != second);
    QCOMPARE(store->profiles().size(), 3);
    QCOMPARE(store->profiles().at(1).id, first);
    QCOMPARE(store->profiles().at(1).profileKey, u"PK"_s);
    QCOMPARE(store->profiles().at(2).id, second);
    QCOMPARE(store->profiles().at(2).caption, u"Text"_s);
    QCOMPARE(rememberedID(), identifierText(second));
    // Adding also puts the starter into the file, which until then existed only in memory: three
    // customers in the list, three on disk.
    QCOMPARE(customersOnDisk(), std::optional(store->profiles()));
    QCOMPARE(store->status(), u"Kunde „Neu“ angelegt."_s);
    QCOMPARE(desktop.sounds, (QStringList{u"Pop"_s, u"Pop"_s}));
}

// Name and key change in the stored customer only. The unsaved caption and channels stay in the
// composer and do not slip into the file, unlike with saveCurrent(). No sound is played either,
// while saving and adding play one each.
void TestPublishStore::updateProfileKeepsThePreset()
{
    const Profile stored = customer(u"Alt"_s);
    writeCustomers({stored});
    auto store = makeStore();
    store->setCaption(u"composer only"_s);
    store->setChannels({Channel::youtube});
    store->updateProfile(u"Neu"_s, u"PK2"_s);

    Profile expected = stored;
    expected.name = u"Neu"_s;
    expected.profileKey = u"PK2"_s;
    QCOMPARE(store->profiles(), QList<Profile>{expected});
    QCOMPARE(customersOnDisk(), std::optional(QList<Profile>{expected}));
    QCOMPARE(store->status(), u"Kunde „Neu“ aktualisiert."_s);
    QCOMPARE(store->caption(), u"composer only"_s);
    QVERIFY(desktop.sounds.isEmpty());
}

// Deleting the middle one of three shows that the first customer becomes current, not the
// neighbour that moved into the gap. The others keep their order.
void TestPublishStore::deleteCurrentAppliesTheFirst()
{
    const QList<Profile> customers{customer(u"Eins"_s), customer(u"Zwei"_s), customer(u"Drei"_s)};
    writeCustomers(customers);
    UserDefaults::setValue(u"currentProfile"_s, identifierText(customers[1].id));
    auto store = makeStore();
    store->deleteCurrent();
    QCOMPARE(store->profiles(), (QList<Profile>{customers[0], customers[2]}));
    QCOMPARE(store->currentID(), std::optional(customers[0].id));
    QCOMPARE(store->caption(), customers[0].caption);
    // Another customer has been loaded by now, yet the status left standing is about the deletion.
    QCOMPARE(store->status(), u"„Zwei“ gelöscht."_s);
    QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
    QCOMPARE(rememberedID(), identifierText(customers[0].id));
    QCOMPARE(customersOnDisk(), std::optional(store->profiles()));
    QVERIFY(desktop.sounds.isEmpty());
}

void TestPublishStore::deletingTheLastCustomerRestoresTheStarter()
{
    // Changes saved into the starter customer do not survive its deletion.
    {
        auto store = makeStore();
        store->setCaption(u"geändert"_s);
        // Saving first puts the changed caption into the list and the file; without it the test
        // would only show that unsaved changes are dropped.
        store->saveCurrent();
        store->deleteCurrent();
        QCOMPARE(store->profiles(), Profile::starter());
        QCOMPARE(store->caption(), Profile::starter().first().caption);
        QCOMPARE(store->status(), u"„Brightfin“ gelöscht."_s);
        QCOMPARE(customersOnDisk(), std::optional(Profile::starter()));
    }
    // The next run reads the starter back from the file, with this run's identifier.
    auto restarted = makeStore();
    QCOMPARE(restarted->profiles(), Profile::starter());
}

void TestPublishStore::operationsWithoutCurrentCustomerDoNothing()
{
    auto store = makeStore();
    store->setCurrentID(QUuid::createUuid());
    const auto before = store->profiles();
    // Attached after setCurrentID(), so that only signals from the three calls below count.
    QSignalSpy changed(store.get(), &PublishStore::changed);
    store->saveCurrent();
    store->updateProfile(u"x"_s, u"y"_s);
    store->deleteCurrent();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(store->profiles(), before);
    QVERIFY(!QFile::exists(ProfileFile::path()));
    QVERIFY(desktop.sounds.isEmpty());
}

void TestPublishStore::failedWriteIsSilent()
{
    // A plain file where the application folder belongs makes every write fail, even for root.
    const QString support = Paths::support();
    QVERIFY(QDir(support).removeRecursively());
    QFile blocker(support);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto store = makeStore();
    store->addProfile(u"Neu"_s, QString());
    // The customer is added in memory, reported and accompanied by the sound just as after a
    // successful write. Callers therefore cannot tell from the status whether the file was stored.
    QCOMPARE(store->profiles().size(), 2);
    QCOMPARE(store->status(), u"Kunde „Neu“ angelegt."_s);
    QCOMPARE(desktop.sounds, QStringList{u"Pop"_s});
    QVERIFY(QFileInfo(support).isFile());
    // Later tests need a folder at this path, so the plain file has to go.
    QVERIFY(QFile::remove(support));
}

void TestPublishStore::toggle()
{
    auto store = makeStore();
    const ChannelSet before = store->channels();
    const auto stored = store->profiles();
    // The starter has this channel chosen, so the first call removes it and the second puts it
    // back. Toggling works on the composer alone: the stored customers and the status stay as they
    // were.
    store->toggle(Channel::x);
    QVERIFY(!store->channels().contains(Channel::x));
    store->toggle(Channel::x);
    QCOMPARE(store->channels(), before);
    QCOMPARE(store->profiles(), stored);
    QCOMPARE(store->status(), u"Einmal einfügen, überall posten."_s);
}

LUMEN_TEST_MAIN(TestPublishStore)
#include "tst_publishstore.moc"
