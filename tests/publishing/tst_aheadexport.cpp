// The export made ahead of "Posten": a settled composition is exported once in the background, a
// change stops it and starts it anew once settled, the caption starts nothing, and the run uploads the
// finished file — or waits for the running one, or exports by itself after a change — with the same
// bytes either way. Switched off, nothing is prepared.
#include "FakePostingService.h"
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "media/ExportInputs.h"
#include "model/Paths.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "model/UserDefaults.h"
#include "app/AheadExport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// Three seconds of 640 × 360 with sound: long enough to be stopped on the way, short to export.
QString source()
{
    return test::ffmpegFixture(u"ahead-source.mp4"_s,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=640x360:rate=30"_s, u"-f"_s, u"lavfi"_s,
                                u"-i"_s, u"sine=frequency=440"_s, u"-t"_s, u"3"_s, u"-c:v"_s, u"libx264"_s,
                                u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
}

QStringList prepared()
{
    return QDir(AheadExport::folder()).entryList(QDir::Files | QDir::Hidden);
}

quint64 inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The nice value of each of this process's threads, from the kernel's own account (the 19th field of a
// thread's stat line), by thread id.
QMap<QString, int> niceValues()
{
    QMap<QString, int> values;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(id + u"/stat"_s));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            values.insert(id, fields[16].toInt());
    }
    return values;
}

} // namespace

class TestAheadExport : public QObject
{
    Q_OBJECT

    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    std::unique_ptr<PublishStore> store;

    void makeStore()
    {
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        store = std::make_unique<PublishStore>(services);
        store->setChannels({Channel::instagram});
        store->setPostType(PostType::reel);
        store->setCaption(u"Vorbereitet"_s);
    }

    void load(const QString &file)
    {
        store->setMedia(MediaItem{QUrl::fromLocalFile(file), MediaItem::Kind::video, {}, {640, 360}, 3.0});
    }

    // Runs the post against the stand-in service and gives the uploaded bytes; the button pressed
    // that many times in a row.
    QByteArray publishAndUpload(int presses = 1)
    {
        service->enqueue(Fake::Reply::json(
            200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service->url(u"/bucket/clip"_s).toString()},
                                           {u"accessUrl"_s, u"https://cdn.example/clip.mp4"_s}})
                     .toJson()));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": []})"));
        const qsizetype before = service->requests.size();
        for (int i = 0; i < presses; ++i)
            store->publish();
        if (!QTest::qWaitFor([&] { return !store->busy(); }, 60000))
            return {};
        // One run: the upload address, the upload and the post, whatever the presses.
        if (service->requests.size() != before + 3)
            return {};
        return service->requests[before + 1].body;
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        Secrets::set(u"KEY"_s, u"ayrshare.key"_s);
        QDir(AheadExport::folder()).removeRecursively();
        service = std::make_unique<Fake>();
        makeStore();
        QVERIFY(!source().isEmpty());
    }

    void cleanup() { store.reset(); }

    // Settled for a moment: one background export, marked on the card's terms; the caption changes
    // nothing; another focus stops it or makes another one, and only the newest file stays.
    void settledCompositionIsPreparedOnce()
    {
        AheadExport &ahead = store->aheadExport();
        QSignalSpy states(&ahead, &AheadExport::changed);
        load(source());
        QCOMPARE(ahead.state(), AheadExport::State::idle); // not before it settled
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::ready, 60000);
        const QByteArray digest = store->exportInputs()->digest();
        QVERIFY(ahead.readyFor(digest));
        QCOMPARE(prepared().size(), 1);

        store->setCaption(u"Ein anderer Text"_s);
        QTest::qWait(AheadExport::settleMs + 300);
        QCOMPARE(ahead.state(), AheadExport::State::ready);
        QVERIFY(ahead.readyFor(store->exportInputs()->digest()));

        store->setFocus({0.2, 0.5});
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
        // Changed while it runs: stopped at once, started anew once settled.
        store->setFocus({0.8, 0.5});
        QVERIFY(!ahead.preparing(digest));
        QTRY_VERIFY_WITH_TIMEOUT(ahead.readyFor(store->exportInputs()->digest()), 60000);
        QCOMPARE(prepared().size(), 1); // the newest only
    }

    // The run uploads the finished file as it is and exports nothing; a run after a change exports
    // by itself; and the bytes are those the run would have made.
    void runUsesTheFinishedExport()
    {
        load(source());
        AheadExport &ahead = store->aheadExport();
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::ready, 60000);
        const QString file = QDir(AheadExport::folder()).filePath(prepared().value(0));
        QFile ready(file);
        QVERIFY(ready.open(QIODevice::ReadOnly));
        const QByteArray readyBytes = ready.readAll();
        ready.close();
        QStringList statuses;
        connect(store.get(), &PublishStore::statusChanged, this, [&] { statuses.append(store->status()); });
        const QByteArray uploaded = publishAndUpload();
        QCOMPARE(sha(uploaded), sha(readyBytes));
        QVERIFY(prepared().isEmpty()); // taken into the exports folder, not copied
        QVERIFY(!statuses.contains(u"Video wird zugeschnitten …"_s)); // no export ran
        QCOMPARE(statuses.value(0), u"Wird hochgeladen …"_s);

        // The same post once more with the preparation switched off: exported by the run, same bytes.
        ahead.setEnabled(false);
        QCOMPARE(sha(publishAndUpload()), sha(readyBytes));
        QTest::qWait(AheadExport::settleMs + 300);
        QCOMPARE(ahead.state(), AheadExport::State::idle);
        QVERIFY(prepared().isEmpty());
    }

    // Pressed (twice, quickly) while the background export runs: one run, which waits for it instead
    // of starting another.
    void runWaitsForTheRunningExport()
    {
        load(source());
        AheadExport &ahead = store->aheadExport();
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
        // The file being written now is the one the run uploads: exactly one export of these inputs,
        // the same file from its part-file to the exports folder (a rename keeps its inode).
        QTRY_VERIFY_WITH_TIMEOUT(!prepared().isEmpty(), 5000);
        const QString writing = QDir(AheadExport::folder()).filePath(prepared().first());
        const quint64 preparing = inodeOf(writing);
        // Held open, its inode cannot be given to another file should the part-file be removed.
        QFile held(writing);
        QVERIFY(held.open(QIODevice::ReadOnly));
        const QStringList exportsBefore = QDir(Paths::exports()).entryList(QDir::Files);
        const QByteArray uploaded = publishAndUpload(2);
        QVERIFY(!uploaded.isEmpty());
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QStringList exportsAfter = QDir(Paths::exports()).entryList(QDir::Files);
        for (const QString &old : exportsBefore)
            exportsAfter.removeOne(old);
        QCOMPARE(exportsAfter.size(), 1);
        QCOMPARE(inodeOf(QDir(Paths::exports()).filePath(exportsAfter.first())), preparing);
        // Nothing is left behind, and the posted composition is not prepared once more.
        QTest::qWait(AheadExport::settleMs + 300);
        QCOMPARE(ahead.state(), AheadExport::State::idle);
        QVERIFY(prepared().isEmpty());
    }

    // The source changed or went away on disk after it was prepared: the prepared file no longer
    // matches, and the run exports the file as it is now or says that it is gone.
    void sourceChangedAfterPreparing_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("touched") << false;
        QTest::newRow("deleted") << true;
    }

    void sourceChangedAfterPreparing()
    {
        QFETCH(bool, deleted);
        const QString copy = QFileInfo(source()).absoluteDir().filePath(u"ahead-copy.mp4"_s);
        QFile::remove(copy);
        QVERIFY(QFile::copy(source(), copy));
        load(copy);
        AheadExport &ahead = store->aheadExport();
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::ready, 60000);
        if (deleted) {
            QVERIFY(QFile::remove(copy));
        } else {
            QFile touched(copy);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60),
                                        QFileDevice::FileModificationTime));
            touched.close();
        }
        QVERIFY(!ahead.readyFor(store->exportInputs()->digest()));
        const QByteArray uploaded = publishAndUpload();
        if (deleted) {
            QVERIFY(uploaded.isEmpty());
            QCOMPARE(store->status(), u"Die Datei „ahead-copy.mp4“ fehlt."_s);
            QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        } else {
            QVERIFY(!uploaded.isEmpty());
        }
        QCOMPARE(prepared().size(), 1); // the stale one stays until a newer one replaces it
    }

    // The export runs at a lower priority: its thread and the codec threads it starts, not the
    // window's thread.
    void backgroundExportYieldsToTheWindow()
    {
        load(source());
        QTRY_COMPARE_WITH_TIMEOUT(store->aheadExport().state(), AheadExport::State::preparing, 5000);
        // The codecs start their threads once the file is open.
        QTRY_VERIFY_WITH_TIMEOUT(niceValues().values().count(10) >= 2, 5000);
        QVERIFY(niceValues().value(QString::number(getpid()), 10) < 10);
    }

    // What an earlier process prepared, or left half-written when it crashed, goes when the next one
    // starts: the hidden folder holds only what this one prepares.
    void leftoversOfAnEarlierRunGo()
    {
        store.reset();
        QVERIFY(QDir().mkpath(AheadExport::folder()));
        for (const QString &name : {u"Lumen Publish 2026-01-01 10-00-00.mp4"_s, u"Lumen Publish 2026-01-01 10-00-01.mp4.part"_s}) {
            QFile left(QDir(AheadExport::folder()).filePath(name));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("left over");
        }
        QCOMPARE(prepared().size(), 2);
        makeStore();
        QVERIFY(prepared().isEmpty());
    }

    // On battery nothing is prepared, and a running export stops; back on the mains it starts.
    void batteryWaitsForPosten()
    {
        AheadExport &ahead = store->aheadExport();
        load(source());
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
        ahead.setOnBattery(true);
        QCOMPARE(ahead.state(), AheadExport::State::idle);
        QTest::qWait(AheadExport::settleMs + 500);
        QCOMPARE(ahead.state(), AheadExport::State::idle);
        QTRY_VERIFY_WITH_TIMEOUT(prepared().isEmpty(), 5000); // the stopped one leaves nothing
        ahead.setOnBattery(false);
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
    }

    // A change every 200 ms never lets it settle: nothing starts, nothing piles up.
    void restlessCompositionStartsNothing()
    {
        load(source());
        AheadExport &ahead = store->aheadExport();
        bool started = false;
        connect(&ahead, &AheadExport::changed, this, [&] { started = started || ahead.state() != AheadExport::State::idle; });
        for (int i = 0; i < 15; ++i) {
            store->setFocus({0.1 + 0.05 * i, 0.5});
            QTest::qWait(200);
        }
        QVERIFY(!started);
        QVERIFY(prepared().isEmpty());
    }

    // The window closing while it runs: stopped, and no half-written file stays behind.
    // Every medium of a post is prepared, one after another in the post's order; a medium taken out
    // while its export runs stops it and leaves no file, and the run then exports nothing.
    void everyMediumPreparedAndARemovedOneLeavesNothing()
    {
        const QString copy = QDir::temp().filePath(u"ahead-second-%1.mp4"_s.arg(QCoreApplication::applicationPid()));
        QFile::remove(copy);
        QVERIFY(QFile::copy(source(), copy));
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString picture = test::imageFixture(u"ahead-picture.png"_s, image);
        store->setPostType(PostType::post);
        store->setChannels({Channel::instagram, Channel::threads});
        AheadExport &ahead = store->aheadExport();
        store->load({QUrl::fromLocalFile(source()), QUrl::fromLocalFile(copy), QUrl::fromLocalFile(picture)});
        QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), 3, 20000);
        const QList<std::optional<ExportInputs>> inputs = store->allExportInputs();
        QTRY_VERIFY_WITH_TIMEOUT(ahead.preparing(inputs[0]->digest()), 5000);
        store->removeMedium(0);
        QVERIFY(!ahead.preparing(inputs[0]->digest()));
        QTRY_VERIFY_WITH_TIMEOUT(ahead.readyFor(inputs[1]->digest()) && ahead.readyFor(inputs[2]->digest()), 120000);
        QCOMPARE(prepared().size(), 2); // nothing of the removed one

        QStringList statuses;
        connect(store.get(), &PublishStore::statusChanged, this, [&] { statuses.append(store->status()); });
        service->routeUploads();
        service->enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": []})"));
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);
        QVERIFY(!statuses.contains(u"Medien werden zugeschnitten …"_s));
        QCOMPARE(statuses.value(0), u"Medium 1 von 2 wird hochgeladen …"_s);
        QCOMPARE(store->status(), u"Gepostet."_s);
        QVERIFY(prepared().isEmpty()); // both taken into the exports folder
        QFile::remove(copy);
    }

    // Small pictures are prepared within the same second: each keeps a file of its own, and the run
    // takes each into the exports folder under a name of its own, uploading four different files.
    void picturesPreparedInOneSecondKeepTheirOwnFiles()
    {
        QList<QUrl> pictures;
        for (int n = 1; n <= 4; ++n) {
            QImage image(200 + 10 * n, 150, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(n * 80, 200, 200));
            pictures.append(QUrl::fromLocalFile(test::imageFixture(u"ahead-quick-%1.png"_s.arg(n), image)));
        }
        store->setPostType(PostType::post);
        store->load(pictures);
        QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), 4, 20000);
        const auto allReady = [&] {
            const QList<std::optional<ExportInputs>> inputs = store->allExportInputs();
            return std::all_of(inputs.cbegin(), inputs.cend(), [&](const std::optional<ExportInputs> &in) {
                return in && store->aheadExport().readyFor(in->digest());
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allReady(), 60000);
        QCOMPARE(prepared().size(), 4);

        QStringList statuses;
        connect(store.get(), &PublishStore::statusChanged, this, [&] { statuses.append(store->status()); });
        service->routeUploads();
        service->enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": []})"));
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);
        QVERIFY(!statuses.contains(u"Medien werden zugeschnitten …"_s));
        QSet<QByteArray> uploaded;
        for (const Fake::Request &r : std::as_const(service->requests)) {
            if (r.method == "PUT")
                uploaded.insert(sha(r.body));
        }
        QCOMPARE(uploaded.size(), 4);
        QCOMPARE(store->status(), u"Gepostet."_s);
    }

    void closingStopsItWithoutAStrayFile()
    {
        load(source());
        QTRY_COMPARE_WITH_TIMEOUT(store->aheadExport().state(), AheadExport::State::preparing, 5000);
        QTest::qWait(300);
        store.reset();
        QVERIFY(prepared().isEmpty());
    }

    // An exports folder that cannot be written: nothing is prepared, and the run says why as before.
    void unwritableExportsFolder()
    {
        QDir(AheadExport::folder()).removeRecursively();
        // A file where the folder would go.
        QFile blocker(AheadExport::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        load(source());
        QTest::qWait(AheadExport::settleMs + 500);
        QCOMPARE(store->aheadExport().state(), AheadExport::State::idle);
        QVERIFY(!publishAndUpload().isEmpty()); // the run's own export goes into the exports folder
        QFile::remove(AheadExport::folder());
    }

    // The disk fills up while it runs (a file size limit makes the writes fail as a full disk's do):
    // the half-written file is removed, and with room again the run exports by itself and posts.
    void diskFullDuringBackgroundExport()
    {
        load(source());
        AheadExport &ahead = store->aheadExport();
        QTRY_COMPARE_WITH_TIMEOUT(ahead.state(), AheadExport::State::preparing, 5000);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        rlimit full = before;
        full.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
        const bool failed = QTest::qWaitFor([&] { return ahead.state() != AheadExport::State::preparing; }, 60000);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(failed);
        QCOMPARE(ahead.state(), AheadExport::State::idle);
        QVERIFY(!ahead.readyFor(store->exportInputs()->digest()));
        QVERIFY(prepared().isEmpty());
        QVERIFY(!publishAndUpload().isEmpty());
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
    }

    // The preference turns it off for the next start of the program.
    void preferenceSwitchesItOff()
    {
        UserDefaults::setValue(u"prepareAhead"_s, false);
        makeStore();
        QVERIFY(!store->aheadExport().enabled());
        load(source());
        QTest::qWait(AheadExport::settleMs + 500);
        QCOMPARE(store->aheadExport().state(), AheadExport::State::idle);
        QVERIFY(prepared().isEmpty());
    }
};

LUMEN_TEST_MAIN(TestAheadExport)

#include "tst_aheadexport.moc"
