/*
 * Drives a PublishStore through whole publishing runs and checks what leaves it: requests to a
 * local fake service, hand-offs to a recording desktop, status texts and result lines. A run test
 * queues the service's replies in the order the requests will come, sets channels, post type and
 * media on the store, publishes, and lets the event loop turn until the store is no longer busy.
 * Store, service, desktop records and credentials are set up anew before each test function, so
 * replies queued in one test do not reach the next. The throttle test feeds progress into the
 * store directly and needs no service replies.
 */
#include "FakePostingService.h"
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "preflight/NetworkLimits.h"
#include "app/ProgressThrottle.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// Has ffmpeg make a short test file: with a picture, 0.4 s of a 96x64 test pattern at 25 frames a
// second plus a tone; without, half a second of tone alone. The second kind is what makes an
// export fail for want of a video track. Callers treat an empty path as no clip.
QString clip(bool picture)
{
    if (!picture)
        return test::ffmpegFixture(
            u"publish-sound-only.mp4"_s,
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=0.5"_s, u"-c:a"_s, u"aac"_s});
    return test::ffmpegFixture(u"publish-clip.mp4"_s,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=96x64:rate=25"_s, u"-f"_s,
                                u"lavfi"_s, u"-i"_s, u"sine=frequency=440"_s, u"-t"_s, u"0.4"_s, u"-c:v"_s,
                                u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                                u"-c:a"_s, u"aac"_s});
}

// Body of the reply to the first request of an upload. uploadUrl points back at the fake service,
// so the transfer is recorded there as a request of its own. accessUrl is only compared as text:
// it must turn up in the post's mediaUrls.
QByteArray uploadAddress(const Fake &service)
{
    return QJsonDocument(QJsonObject{{u"uploadUrl"_s, service.url(u"/bucket/clip"_s).toString()},
                                     {u"accessUrl"_s, u"https://cdn.example/clip.mp4"_s}})
        .toJson();
}

} // namespace

// Qt Test runs the private slots as tests; the functions above them are helpers. A run with media
// makes three requests, which the tests address by index: 0 asks for the upload address, 1
// transfers the file with PUT, 2 is the post. Without media the post is request 0.
class TestPublishRun : public QObject
{
    Q_OBJECT

    QNetworkAccessManager network;
    // The store keeps a pointer to this object, so it is emptied by assignment between tests and
    // never replaced.
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    // Declared after the network manager, the desktop and the service, so it is destroyed before
    // them; it holds pointers to the first two.
    std::unique_ptr<PublishStore> store;
    // Status texts in the order the store announced them. Tests whose setup might announce
    // something clear the list just before the run, so that it starts with the run's first step.
    QStringList statuses;

    // Replaces the store by one that talks to the given address. The status connection belongs to
    // the store and goes with it, so a new store needs a new one. The caption and location set
    // here are what later tests expect in the post, on the clipboard and in the retry.
    void makeStore(const QUrl &apiRoot)
    {
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = apiRoot;
        store = std::make_unique<PublishStore>(services);
        connect(store.get(), &PublishStore::statusChanged, this,
                [this] { statuses.append(store->status()); });
        store->setCaption(u"Sommerfest heute!\n#fest"_s);
        store->setLocation(u"Wien"_s);
    }

    // The size and the 0.4 s describe the clip made by clip(true); a picture gets length 0. A test
    // that needs another length builds its own MediaItem, as the trimming test does with 2.0.
    void loadMedia(const QString &file, MediaItem::Kind kind)
    {
        store->setMedia(MediaItem{
            QUrl::fromLocalFile(file), kind, {}, {96, 64}, kind == MediaItem::Kind::video ? 0.4 : 0});
    }

    // Publishes and waits for the end, up to a minute because a video export may be part of it.
    // The waiting macro processes events, which is how replies and progress get delivered
    // meanwhile. A run that is already over when publish() returns passes at once.
    void runToEnd()
    {
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);
    }

    QStringList resultLines() const
    {
        QStringList lines;
        for (const PostResult &r : store->lastResults())
            lines.append(r.channel + (r.ok ? u" ok "_s : u" fail "_s) + r.detail);
        return lines;
    }

private Q_SLOTS:
    // Called by Qt Test before each test function and before each data row. The order matters: the
    // memory store has to be installed before the first key is set, and the service has to exist
    // before its address is handed to the store.
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        // The value comes first and the name of the entry second; both are strings, so the
        // compiler does not notice a swap.
        Secrets::set(u"KEY"_s, u"ayrshare.key"_s);
        service = std::make_unique<Fake>();
        desktop = {};
        statuses.clear();
        makeStore(service->apiRoot());
    }

    // The encoder reports every frame and the upload every chunk; the store, and with it the window,
    // hears of it at most 30 times a second, and always of the latest value. Nothing reported after
    // the step has ended reaches it.
    void progressReachesTheStoreAtMostThirtyTimesASecond()
    {
        // Collects the values the store announces. Progress is optional, so a change to "no
        // progress" is left out instead of being read as a number.
        QList<double> seen;
        connect(store.get(), &PublishStore::publishProgressChanged, this, [&] {
            if (store->publishProgress())
                seen.append(*store->publishProgress());
        });
        ProgressThrottle throttle(store.get());
        const auto report = throttle.reporter();
        QElapsedTimer clock;
        // Started before the worker, so the time measured covers the first report as well.
        clock.start();
        // 2,000 reports a second for half a second, from a worker thread as the encoder sends them.
        std::atomic<bool> done = false;
        // The values climb from 0.001 to exactly 1.0, which lets the checks below recognise both
        // the last value and any that arrive out of order.
        std::thread worker([&] {
            for (int i = 1; i <= 1000; ++i) {
                report(i / 1000.0);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // Set after the last report, so the main loop does not stop turning before everything
            // has been handed in.
            done = true;
        });
        // The main thread has to keep processing events while the worker reports. Going straight
        // to join() would block it for the whole half second, and updates could not be watched as
        // they arrive.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
        // The last report may still be waiting for its interval when the worker ends, hence the
        // retrying check. Comparing with == is exact here, since 1000 / 1000.0 is 1.0 without
        // rounding.
        QTRY_VERIFY(!seen.isEmpty() && seen.constLast() == 1.0);
        const qint64 elapsed = clock.elapsed();
        // The limit is the number of whole intervals in the measured time plus two for the edges.
        // If the interval were 40 ms and 600 ms had passed, 15 + 2 = 17 updates would be allowed.
        // Measuring the real time keeps the limit fair on a slow machine.
        QVERIFY2(seen.size() <= elapsed / ProgressThrottle::intervalMs + 2,
                 qPrintable(u"%1 updates in %2 ms"_s.arg(seen.size()).arg(elapsed)));
        // An older value delivered after a newer one would break the order; equal neighbours are
        // allowed.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));

        // From the main thread (the upload's callbacks): a burst is one update.
        const qsizetype before = seen.size();
        // The loop does not return to the event loop between reports, so each value can only
        // replace the one before it. The last one is 0.5 + 1999 / 4000.0 = 0.99975.
        for (int i = 0; i < 2000; ++i)
            report(0.5 + i / 4000.0);
        QTRY_COMPARE(seen.size(), before + 1);
        // Two more intervals give a surplus second update time to show itself; the count must
        // still be the same afterwards.
        QTest::qWait(2 * ProgressThrottle::intervalMs);
        QCOMPARE(seen.size(), before + 1);
        QCOMPARE(seen.constLast(), 0.5 + 1999 / 4000.0);

        // Stopping hands over a value still waiting, the end of the step, and nothing after it.
        report(0.9);
        // The value is checked on the next line without any waiting, so stop() has to deliver 0.9
        // before it returns.
        throttle.stop();
        QCOMPARE(seen.constLast(), 0.9);
        report(0.1);
        QTest::qWait(2 * ProgressThrottle::intervalMs);
        QCOMPARE(seen.constLast(), 0.9);
        // One update from the burst and one from stop(); the 0.1 reported afterwards adds none.
        QCOMPARE(seen.size(), before + 2);
    }

    // The full path of an immediate post: export, upload address, transfer, post. The reply names
    // post addresses for Instagram and X but not for TikTok, so TikTok's result falls back to the
    // plain word "Gepostet".
    void videoToThreeNetworks()
    {
        const QString video = clip(true);
        QVERIFY(!video.isEmpty());
        // Replies are used up in the order they are queued: the upload address, an empty answer to
        // the transfer, then the outcome of the post.
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(
            200, "{\"status\": \"success\", \"postIds\": [ {\"platform\": \"instagram\", \"postUrl\": "
                 "\"https://ig/1\"}, {\"platform\": \"twitter\", \"postUrl\": \"https://x/1\"}]}"));
        store->setChannels({Channel::instagram, Channel::tiktok, Channel::x});
        store->setPostType(PostType::reel);
        loadMedia(video, MediaItem::Kind::video);
        // Goes up by one when a run succeeds and stays put when it fails, so tests compare it with
        // the value from before the run instead of a fixed number.
        const int burst = store->burst();
        statuses.clear();
        QList<double> progress;
        connect(store.get(), &PublishStore::publishProgressChanged, this, [&] {
            if (store->publishProgress())
                progress.append(*store->publishProgress());
        });
        runToEnd();
        // The export reported its way to the end, then the upload started again from zero.
        QVERIFY(std::any_of(progress.cbegin(), progress.cend(), [](double p) { return p > 0.9; }));
        // One zero marks the start of the export and one the start of the upload. Fewer than two
        // would mean the upload carried on from the export's value.
        QVERIFY(progress.count(0.0) >= 2);

        // The list is compared whole, so a repeated, missing or additional status fails the test
        // too.
        QCOMPARE(statuses, (QStringList{u"Video wird zugeschnitten …"_s, u"Wird hochgeladen …"_s,
                                        u"Wird gepostet …"_s, u"Gepostet."_s}));
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(service->requests.size(), 3);
        QCOMPARE(service->requests[0].path, u"/api/media/uploadUrl"_s);
        QCOMPARE(service->requests[1].method, QByteArray("PUT"));
        QVERIFY(service->requests[1].bodySize > 1000); // the exported MP4
        const QJsonObject job = service->requests[2].json();
        // The service calls X "twitter", in the request as well as in its reply, while the result
        // lines show the name "X".
        QCOMPARE(job[u"platforms"_s].toArray(), (QJsonArray{u"instagram"_s, u"tiktok"_s, u"twitter"_s}));
        QCOMPARE(job[u"mediaUrls"_s].toArray(), QJsonArray{u"https://cdn.example/clip.mp4"_s});
        QCOMPARE(job[u"isVideo"_s].toBool(), true);
        QCOMPARE(job[u"post"_s].toString(), u"Sommerfest heute!\n#fest"_s);
        // An immediate post leaves the field out altogether; the scheduled test below shows it
        // filled.
        QVERIFY(!job.contains(u"scheduleDate"_s));
        QVERIFY(!service->requests[2].has("Profile-Key")); // the starter customer has none
        QCOMPARE(resultLines(), (QStringList{u"Instagram ok https://ig/1"_s, u"TikTok ok Gepostet"_s,
                                             u"X ok https://x/1"_s}));
        QVERIFY(store->showResults());
        QCOMPARE(store->burst(), burst + 1);
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
        QVERIFY(!store->busy());
        // No value at all, as opposed to 0.0 or 1.0, is how the store says that no step is
        // running.
        QCOMPARE(store->publishProgress(), std::nullopt);
    }

    // After the export its real size is checked against each network: a channel it is too big for
    // is refused with its own sentence before the upload, the others are posted.
    void exportTooBigForOneNetwork()
    {
        // Two rules for the same measure, set so that one small exported picture falls between
        // them: above Instagram's 1,000 bytes and below X's 5,000,000.
        const auto table = NetworkLimits::fromJson(
            "{\"sources\": {\"doc\": {}}, \"rules\": ["
            "{\"channels\": [\"instagram\"], \"types\": [\"post\"], \"measure\": \"imageBytes\", "
            "\"max\": 1000, \"level\": \"block\", \"source\": \"doc\"},"
            "{\"channels\": [\"x\"], \"types\": [\"post\"], \"measure\": \"imageBytes\", "
            "\"max\": 5000000, \"level\": \"block\", \"source\": \"doc\"}]}");
        QVERIFY(table);
        // Built by hand because makeStore() sets no limits. This store is not connected to the
        // status list, so the test looks at requests and results only. It is given a pointer to
        // the table, which therefore has to live through the run.
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.limits = &*table;
        store = std::make_unique<PublishStore>(services);
        store->setCaption(u"Sommerfest"_s);
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        loadMedia(test::imageFixture(u"publish-size.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::instagram, Channel::x});
        store->setPostType(PostType::post);
        // The export's size is known only after it.
        for (const Finding &f : store->findings())
            QVERIFY2(f.measure != Measure::imageBytes, qPrintable(f.text));
        // Still the three replies of a normal upload: one refused channel does not stop the
        // transfer for the other.
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(
            200, "{\"status\": \"success\", \"postIds\": [{\"platform\": \"twitter\", \"postUrl\": "
                 "\"https://x/1\"}]}"));
        runToEnd();
        QCOMPARE(service->requests.size(), 3);
        QCOMPARE(service->requests[2].json()[u"platforms"_s].toArray(), QJsonArray{u"twitter"_s});
        const QStringList lines = resultLines();
        QCOMPARE(lines.size(), 2);
        // Instagram was chosen first but comes second here: channels refused for their size are
        // listed after those that were posted.
        QCOMPARE(lines.at(0), u"X ok https://x/1"_s);
        // Only the text around the number is compared, because the exact size depends on the
        // picture encoder.
        QVERIFY2(lines.at(1).startsWith(u"Instagram fail Bild ist für Instagram zu groß ("_s) &&
                     lines.at(1).endsWith(u" MB)."_s),
                 qPrintable(lines.at(1)));
        // Retrying cannot make the file smaller: only what the service refused is retried.
        QVERIFY(store->failedServiceChannels().isEmpty());
    }

    // The range the user kept is what is exported and uploaded.
    void trimmedVideoIsPostedTrimmed()
    {
        // A clip of its own, two seconds long: a range of one second would not fit into the 0.4 s
        // of clip().
        const QString video = test::ffmpegFixture(
            u"publish-clip-2s.mp4"_s,
            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=96x64:rate=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
             u"sine=frequency=440"_s, u"-t"_s, u"2"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
             u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
        QVERIFY(!video.isEmpty());
        // 64 MiB, that is 67,108,864 bytes. It is set before the run because the recorded transfer
        // is written back to a file below and measured, for which it has to be complete.
        service->recordLimit = 64 * 1024 * 1024;
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}"));
        store->setChannels({Channel::x});
        store->setPostType(PostType::post);
        store->setMedia(MediaItem{QUrl::fromLocalFile(video), MediaItem::Kind::video, {}, {96, 64}, 2.0});
        // Keeps 1.5 - 0.5 = 1.0 s of the two seconds; that is the length expected of the uploaded
        // file.
        store->setTrim(0.5, 1.5);
        runToEnd();
        QCOMPARE(service->requests.size(), 3);
        QTemporaryDir folder;
        const QString uploaded = folder.filePath(u"uploaded.mp4"_s);
        QFile out(uploaded);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(service->requests[1].body);
        // Closing writes out what is still buffered, so ffprobe sees the whole file.
        out.close();
        // ffprobe gives the duration as text inside its JSON, hence the detour over a string. A
        // missing entry becomes 0 and fails the check below.
        const double length = test::ffprobe(uploaded)[u"format"_s][u"duration"_s].toString().toDouble();
        // At 25 frames a second one frame lasts 0.04 s, so a cut that is off by one frame passes
        // and one that is off by two, 0.08 s, does not.
        QVERIFY2(std::abs(length - 1.0) < 0.05, qPrintable(QString::number(length)));
    }

    // WhatsApp is handed over on the desktop and not posted through the service: the file is
    // exported and marked in the file manager, and a chat link with the text is opened. The
    // service must see no request, not even for an upload address.
    void onlyWhatsAppWithAnImage()
    {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        loadMedia(test::imageFixture(u"publish.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::whatsapp});
        store->setPostType(PostType::post);
        store->setRatio(Ratio::feed);
        runToEnd();
        // The list was not cleared after the setup, so this also shows that choosing media,
        // channels and format leaves the status alone.
        QCOMPARE(statuses, (QStringList{u"Bild wird zugeschnitten …"_s, u"Gepostet."_s}));
        QVERIFY(service->requests.isEmpty());
        QCOMPARE(desktop.revealed.size(), 1);
        QVERIFY(desktop.revealed.first().endsWith(u".jpg"_s));
        // Reads the exported file itself, so it must still exist after the run. The feed format
        // gives 1080x1350 whatever the shape of the 200x100 source.
        QCOMPARE(QImage(desktop.revealed.first()).size(), QSize(1080, 1350));
        QCOMPARE(desktop.opened.size(), 1);
        // Compares the beginning only; the rest of the caption holds a space, a line break and a
        // #, which look different once encoded in a link.
        QVERIFY(desktop.opened.first().toString().startsWith(u"https://wa.me/?text=Sommerfest"_s));
        QCOMPARE(resultLines(),
                 QStringList{u"WhatsApp ok WhatsApp ist offen, der Text ist drin. Die Datei ist im "
                             u"Dateimanager markiert – einfach in den Chat ziehen."_s});
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
    }

    // Mixes a service channel with a manual one. The schedule applies to the service's post, while
    // Indeed is handed over right away: the text goes to the clipboard and the page opens during
    // the run.
    void scheduledWithIndeed()
    {
        const QString video = clip(true);
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"scheduled\"}"));
        store->setChannels({Channel::instagram, Channel::indeed});
        store->setPostType(PostType::job);
        store->setWhen(When::later);
        // Given in UTC, so the text expected in the request, 2030-05-01T09:30:00Z, is the same in
        // any time zone the test runs in.
        const QDateTime planned = QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC);
        store->setScheduleDate(planned);
        loadMedia(video, MediaItem::Kind::video);
        runToEnd();
        QCOMPARE(statuses, (QStringList{u"Video wird zugeschnitten …"_s, u"Wird hochgeladen …"_s,
                                        u"Wird eingeplant …"_s, u"Eingeplant."_s}));
        QCOMPARE(service->requests.last().json()[u"scheduleDate"_s].toString(), u"2030-05-01T09:30:00Z"_s);
        QCOMPARE(desktop.clipboard, u"Sommerfest heute!\n#fest"_s);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(u"https://employers.indeed.com/"_s)});
        // The service answered without any post address, so Instagram's detail is the plain word
        // for the outcome, here "Eingeplant" instead of "Gepostet".
        QCOMPARE(resultLines(),
                 (QStringList{u"Instagram ok Eingeplant"_s,
                              u"Indeed ok Text ist kopiert und Indeed ist offen. Auf „Job erstellen“ "
                              u"klicken und mit Strg+V einfügen."_s}));
    }

    void serviceUnreachable()
    {
        // Port 1 on the local machine, where no service is expected to listen, so the connection
        // is refused quickly. This replaces the store made in init(), and the fake service stays
        // unused.
        makeStore(QUrl(u"http://127.0.0.1:1/api"_s));
        store->setChannels({Channel::instagram, Channel::whatsapp});
        store->setPostType(PostType::post);
        const int burst = store->burst();
        statuses.clear();
        runToEnd();
        QCOMPARE(statuses,
                 (QStringList{u"Wird gepostet …"_s, u"Nicht alles hat geklappt – Details im Fenster."_s}));
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(store->lastResults().size(), 2);
        QVERIFY(!store->lastResults()[0].ok);
        // What follows the colon is the network layer's own wording and may differ between
        // systems, so only the beginning is compared.
        QVERIFY2(store->lastResults()[0].detail.startsWith(u"Keine Verbindung: "_s),
                 qPrintable(store->lastResults()[0].detail));
        QVERIFY(store->lastResults()[1].ok); // WhatsApp is handed off all the same
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.sounds, QStringList{u"Basso"_s});
        QCOMPARE(store->burst(), burst);
    }

    // Without media the post is the only request, so one reply is enough. Its 401 concerns the key
    // and not a single network, which is why both channels get the same sentence.
    void refusedKeyFailsEveryServiceChannel()
    {
        service->enqueue(Fake::Reply::json(401, "{}"));
        store->setChannels({Channel::facebook, Channel::linkedin});
        store->setPostType(PostType::post);
        runToEnd();
        QCOMPARE(resultLines(),
                 (QStringList{
                     u"Facebook fail Der API-Schlüssel stimmt nicht. Bitte in den Einstellungen prüfen."_s,
                     u"LinkedIn fail Der API-Schlüssel stimmt nicht. Bitte in den Einstellungen prüfen."_s}));
    }

    // A sound-only file is passed off as a video. A failed export ends the run before anything is
    // sent or handed over, and there are no results to show. This differs from a failed upload,
    // after which WhatsApp is still opened.
    void exportFailureEndsTheRun()
    {
        loadMedia(clip(false), MediaItem::Kind::video);
        store->setChannels({Channel::instagram, Channel::whatsapp});
        runToEnd();
        QCOMPARE(statuses, (QStringList{u"Video wird zugeschnitten …"_s,
                                        u"Im Video wurde keine Bildspur gefunden."_s}));
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(desktop.sounds, QStringList{u"Basso"_s});
        QVERIFY(!store->showResults());
        QVERIFY(store->lastResults().isEmpty());
        QVERIFY(service->requests.isEmpty());
        QVERIFY(desktop.opened.isEmpty()); // no hand-off either
    }

    // Both calls come before the event loop turns again, so the second one meets a run that is
    // already under way.
    void secondCallWhileBusyDoesNothing()
    {
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}", 300));
        store->setChannels({Channel::x});
        store->setPostType(PostType::post);
        store->publish();
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);
        // A second request could arrive after the first run has ended; this gives it time to be
        // counted.
        QTest::qWait(100);
        QCOMPARE(service->requests.size(), 1);
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
    }

    // A connection that drops after the post or the upload went out: that request is never sent again
    // by the network layer; a post's channels are unclear, an upload's read the network's own words.
    void droppedConnectionSendsOnce_data()
    {
        QTest::addColumn<QString>("step"); // post or transfer
        QTest::addColumn<Fake::Reply>("reply");
        QTest::newRow("post, connection closed") << u"post"_s << Fake::Reply::closeConnection();
        QTest::newRow("post, garbage answer") << u"post"_s << Fake::Reply::garbage();
        QTest::newRow("upload, connection closed") << u"transfer"_s << Fake::Reply::closeConnection();
        QTest::newRow("upload, garbage answer") << u"transfer"_s << Fake::Reply::garbage();
    }

    // In the transfer rows the picture leads to an upload, whose address request is answered
    // properly, and the broken reply then meets the PUT. In the post rows there is no media, so
    // the broken reply meets the post directly.
    void droppedConnectionSendsOnce()
    {
        QFETCH(QString, step);
        QFETCH(Fake::Reply, reply);
        if (step == u"transfer") {
            QImage picture(120, 80, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            loadMedia(test::imageFixture(u"dropped.png"_s, picture), MediaItem::Kind::image);
            service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        }
        for (int i = 0; i < 4; ++i) // a second sending would meet the same fate; only the count shows it
            service->enqueue(reply);
        store->setChannels({Channel::instagram, Channel::facebook, Channel::whatsapp});
        store->setPostType(PostType::post);
        runToEnd();

        // Counting by method keeps the request for the upload address out of the count in the
        // transfer rows. The total below includes it: 1 + 1 = 2.
        const QByteArray method = step == u"post" ? "POST" : "PUT";
        const auto sent = std::count_if(service->requests.cbegin(), service->requests.cend(),
                                        [&](const Fake::Request &r) { return r.method == method; });
        QCOMPARE(sent, 1);
        QCOMPARE(service->requests.size(), step == u"post" ? 1 : 2); // nothing posted after a failed upload
        // A post without an answer may be online: unclear, not failed. An upload without one is a
        // failure of its own; nothing was posted.
        const QString line = step == u"post" ? u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s
                                              : u"Keine Verbindung: Connection closed"_s;
        QCOMPARE(resultLines().mid(0, 2), (QStringList{u"Instagram fail "_s + line, u"Facebook fail "_s + line}));
        // Only a lost answer to the post leaves the outcome open. A lost upload is a plain
        // failure, since no post was sent after it.
        QCOMPARE(store->lastRunUnclear(), step == u"post"_s);
        QVERIFY(store->lastResults().value(2).ok); // WhatsApp is handed off all the same
        QCOMPARE(store->status(), step == u"post"_s
                                      ? u"Keine Antwort vom Posting-Dienst – ob der Beitrag ankam, ist unklar."_s
                                      : u"Nicht alles hat geklappt – Details im Fenster."_s);
        QCOMPARE(desktop.sounds, QStringList{u"Basso"_s});
    }

    // Two runs of one store with the same content are two separate posts, so each needs its own
    // key. With a shared key a service that honours it could take the second for a repeat of the
    // first.
    void idempotencyKeyPerRun()
    {
        store->setChannels({Channel::linkedin});
        store->setPostType(PostType::post);
        for (int i = 0; i < 2; ++i) {
            service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}"));
            runToEnd();
        }
        QCOMPARE(service->requests.size(), 2);
        const QString first = service->requests[0].json()[u"idempotencyKey"_s].toString();
        const QString second = service->requests[1].json()[u"idempotencyKey"_s].toString();
        // An empty or malformed text parses to a null UUID, so this checks both that the key is
        // there and that it has the right form.
        QVERIFY2(!QUuid::fromString(first).isNull(), qPrintable(first));
        QVERIFY2(!QUuid::fromString(second).isNull(), qPrintable(second));
        QVERIFY(first != second);
    }

    // The X app's keys are sent as headers of the post alone. The upload address request and the
    // transfer must go out without them, even though X is among the channels.
    void xAppCredentialsFromTheCredentialStore()
    {
        Secrets::set(u"x-key"_s, Secrets::xApiKeyEntry.toString());
        Secrets::set(u"x-secret"_s, Secrets::xApiSecretEntry.toString());
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        loadMedia(test::imageFixture(u"x.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::instagram, Channel::x});
        store->setPostType(PostType::post);
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}"));
        runToEnd();
        QCOMPARE(service->requests.size(), 3);
        for (int i = 0; i < 2; ++i) // the upload address and the transfer
            QVERIFY(!service->requests[i].has("X-Twitter-OAuth1-Api-Key"));
        QCOMPARE(service->requests[2].header("X-Twitter-OAuth1-Api-Key"), QByteArray("x-key"));
        QCOMPARE(service->requests[2].header("X-Twitter-OAuth1-Api-Secret"), QByteArray("x-secret"));
    }

    // A key that would break the request is refused before the upload, with its own sentence in the
    // status line and on every service channel; the hand-off still happens. Once the key is mended in
    // the settings, a retry sends the kept export.
    void unsendableKeysAreNeverSent_data()
    {
        // Picks the one key that the test spoils; the others stay usable.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("mendable"); // a stored key, read afresh by the retry
        QTest::newRow("api key") << u"api"_s
                                 << u"Der API-Schlüssel enthält einen Zeilenumbruch oder ein Steuerzeichen "
                                    u"und wird so nicht gesendet. Bitte in den Einstellungen neu einfügen."_s
                                 << true;
        QTest::newRow("profile key")
            << u"profile"_s
            << u"Der Profil-Schlüssel des Kunden enthält einen Zeilenumbruch oder ein Steuerzeichen und "
               u"wird so nicht gesendet. Bitte beim Kunden neu eintragen."_s
            << false;
        QTest::newRow("x app key") << u"x"_s
                                   << u"Die Schlüssel der X-App enthalten einen Zeilenumbruch oder ein "
                                      u"Steuerzeichen und werden so nicht gesendet. Bitte in den "
                                      u"Einstellungen neu einfügen."_s
                                   << true;
    }

    // In an HTTP header a line break ends the line, so the text after it would be read as a header
    // of its own. That is why a key such as "KEY\nX-Other: 2" has to stop the run before the first
    // request.
    void unsendableKeysAreNeverSent()
    {
        QFETCH(QString, which);
        QFETCH(QString, expected);
        QFETCH(bool, mendable);
        // Both X keys start out valid in each row, and X is among the channels, so a refusal can
        // only come from the key spoiled below.
        Secrets::set(u"x-key"_s, Secrets::xApiKeyEntry.toString());
        Secrets::set(u"x-secret"_s, Secrets::xApiSecretEntry.toString());
        if (which == u"api")
            Secrets::set(u"KEY\nX-Other: 2"_s, Secrets::apiKeyEntry.toString());
        else if (which == u"x")
            Secrets::set(u"x-secret\n"_s, Secrets::xApiSecretEntry.toString());
        else
            store->updateProfile(u"Kunde"_s, u"pk\nX-Other: 2"_s);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        loadMedia(test::imageFixture(u"refused.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::x, Channel::linkedin, Channel::whatsapp});
        store->setPostType(PostType::post);
        statuses.clear();
        desktop.sounds.clear();
        runToEnd();

        QVERIFY(service->requests.isEmpty());
        // The export still happens first, and its file is what a later retry sends. No upload
        // status follows, because the keys are checked before the first request.
        QCOMPARE(statuses, (QStringList{u"Bild wird zugeschnitten …"_s, expected}));
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(desktop.sounds, QStringList{u"Basso"_s});
        QCOMPARE(store->lastResults().size(), 3);
        QCOMPARE(resultLines().mid(0, 2),
                 (QStringList{u"X fail "_s + expected, u"LinkedIn fail "_s + expected}));
        QVERIFY(store->lastResults()[2].ok); // WhatsApp
        // A refusal because of a key counts as retryable, unlike a file that is too big, since
        // mending the key can change the outcome.
        QCOMPARE(store->failedServiceChannels(), (QList<Channel>{Channel::x, Channel::linkedin}));

        if (!mendable)
            return;
        // Both keys are written again whichever row is running; for the one that was never spoiled
        // this changes nothing.
        Secrets::set(u"KEY"_s, Secrets::apiKeyEntry.toString());
        Secrets::set(u"x-secret"_s, Secrets::xApiSecretEntry.toString());
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}"));
        statuses.clear();
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);
        // Starts with the upload and not with the cropping, which shows that the export of the
        // refused run is used again.
        QCOMPARE(statuses, (QStringList{u"Wird hochgeladen …"_s, u"Wird gepostet …"_s, u"Gepostet."_s}));
        QCOMPARE(service->requests.size(), 3);
        QCOMPARE(service->requests[2].header("Authorization"), QByteArray("Bearer KEY"));
        QCOMPARE(service->requests[2].header("X-Twitter-OAuth1-Api-Secret"), QByteArray("x-secret"));
        QCOMPARE(desktop.opened.size(), 1); // WhatsApp was not opened again
    }

    // Instagram succeeds and Facebook fails: the retry posts to Facebook alone, with the text, options
    // and time of that run and its uploaded file, and the outcomes are merged.
    void retrySendsOnlyTheFailed()
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        loadMedia(test::imageFixture(u"retry.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::instagram, Channel::facebook, Channel::whatsapp});
        store->setPostType(PostType::post);
        store->setWhen(When::later);
        store->setScheduleDate(QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC));
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        // The overall status is an error although one network took the post. Success is decided
        // per channel, from postIds and errors.
        service->enqueue(Fake::Reply::json(
            200, "{\"status\": \"error\", \"postIds\": [{\"platform\": \"instagram\", \"postUrl\": "
                 "\"https://ig/1\"}], "
                 "\"errors\": [{\"platform\": \"facebook\", \"message\": \"Sitzung abgelaufen\"}]}"));
        runToEnd();
        QCOMPARE(resultLines().mid(0, 2),
                 (QStringList{u"Instagram ok https://ig/1"_s, u"Facebook fail Sitzung abgelaufen"_s}));
        QCOMPARE(store->failedServiceChannels(), QList<Channel>{Channel::facebook});
        // A copy from before the retry, so that the results which must not change can be compared
        // in full afterwards.
        const QList<PostResult> before = store->lastResults();
        const int burst = store->burst();

        // Edits made since do not change what is retried.
        store->setCaption(u"Ganz anderer Text"_s);
        // If the retry used this setting, its request would carry no scheduleDate; the check below
        // expects the date of the first run.
        store->setWhen(When::now);
        store->setLocation(u"Graz"_s);
        // One reply only, because the retry is expected to reuse the uploaded file and go straight
        // to the post.
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"scheduled\", \"postIds\": [{\"platform\": "
                                                "\"facebook\", \"postUrl\": \"https://fb/9\"}]}"));
        statuses.clear();
        desktop.sounds.clear();
        store->retryFailed();
        // The run must be under way when retryFailed() returns; otherwise the wait below would
        // pass before anything had been sent.
        QVERIFY(store->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);

        QCOMPARE(service->requests.size(), 4); // no second upload
        const QJsonObject first = service->requests[2].json();
        const QJsonObject retry = service->requests[3].json();
        QCOMPARE(service->requests[3].path, u"/api/post"_s);
        QCOMPARE(retry[u"platforms"_s].toArray(), QJsonArray{u"facebook"_s});
        QCOMPARE(retry[u"mediaUrls"_s].toArray(), QJsonArray{u"https://cdn.example/clip.mp4"_s});
        QCOMPARE(retry[u"post"_s].toString(), u"Sommerfest heute!\n#fest"_s);
        QCOMPARE(retry[u"scheduleDate"_s].toString(), u"2030-05-01T09:30:00Z"_s);
        QCOMPARE(retry[u"instagramOptions"_s], first[u"instagramOptions"_s]);
        QVERIFY(!retry[u"idempotencyKey"_s].toString().isEmpty());
        // The retry is a new request for Facebook alone. With the old key it could be taken for a
        // repeat of the first one, which was already processed.
        QVERIFY(retry[u"idempotencyKey"_s] != first[u"idempotencyKey"_s]);

        QCOMPARE(statuses, (QStringList{u"Wird eingeplant …"_s, u"Eingeplant."_s}));
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
        QCOMPARE(store->burst(), burst + 1);
        QCOMPARE(desktop.opened.size(), 1); // WhatsApp once, from the run
        QCOMPARE(store->lastResults().size(), 3);
        // Merging keeps the places: Facebook's new result stands at index 1, where the failed one
        // was, and its neighbours are unchanged.
        QCOMPARE(store->lastResults()[0], before[0]);
        QCOMPARE(resultLines()[1], u"Facebook ok https://fb/9"_s);
        QCOMPARE(store->lastResults()[2], before[2]);
        QVERIFY(store->failedServiceChannels().isEmpty());

        // Nothing failed any more: a further retry sends nothing.
        store->retryFailed();
        // Checked without waiting: with nothing left to retry, the store must not even become
        // busy.
        QVERIFY(!store->busy());
        QCOMPARE(service->requests.size(), 4);
    }

    // The upload failed, so the run has no access address: the retry uploads the kept export once,
    // without exporting again, and posts with the new address.
    void retryAfterAFailedUpload()
    {
        const QString video = clip(true);
        loadMedia(video, MediaItem::Kind::video);
        store->setChannels({Channel::instagram, Channel::indeed});
        store->setPostType(PostType::job);
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        // The body is not JSON; only the status code finds its way into the message.
        service->enqueue(Fake::Reply::text(500, "<html>nope</html>"));
        runToEnd();
        QCOMPARE(resultLines().first(), u"Instagram fail Hochladen fehlgeschlagen (Fehler 500)."_s);
        // The address request and the failed transfer; no post follows a failed upload.
        QCOMPARE(service->requests.size(), 2);
        // Kept for comparison with the retry's transfer, which must send just as many bytes.
        const qint64 exportedSize = service->requests[1].bodySize;
        QCOMPARE(desktop.opened.size(), 1); // Indeed

        // All three replies are queued again, because the failed transfer left no usable address
        // and the retry has to ask for a new one.
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}"));
        statuses.clear();
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);
        QCOMPARE(statuses, (QStringList{u"Wird hochgeladen …"_s, u"Wird gepostet …"_s, u"Gepostet."_s}));
        // Two requests from the run and three from the retry: address, transfer and post.
        QCOMPARE(service->requests.size(), 5);
        QCOMPARE(service->requests[2].path, u"/api/media/uploadUrl"_s);
        QCOMPARE(service->requests[3].method, QByteArray("PUT"));
        QCOMPARE(service->requests[3].bodySize, exportedSize); // the same export, sent whole
        const QJsonObject retry = service->requests[4].json();
        QCOMPARE(retry[u"platforms"_s].toArray(), QJsonArray{u"instagram"_s});
        QCOMPARE(retry[u"mediaUrls"_s].toArray(), QJsonArray{u"https://cdn.example/clip.mp4"_s});
        QCOMPARE(retry[u"isVideo"_s].toBool(), true);
        QCOMPARE(resultLines().first(), u"Instagram ok Gepostet"_s);
        QCOMPARE(desktop.opened.size(), 1); // Indeed not again
        // Indeed's text was copied during the run; the retry must leave the clipboard to whatever
        // the user has copied since.
        QCOMPARE(desktop.clipboardWrites, 1);
    }

    // With a story for TikTok and YouTube, no channel remains that the run could serve. It then
    // ends as a success with an empty result list: the window is shown, the counter goes up and
    // nothing is sent.
    void noTargetAtAll()
    {
        store->setChannels({Channel::tiktok, Channel::youtube});
        store->setPostType(PostType::story);
        const int burst = store->burst();
        runToEnd();
        QVERIFY(store->lastResults().isEmpty());
        QVERIFY(store->showResults());
        QCOMPARE(store->status(), u"Gepostet."_s);
        QCOMPARE(store->burst(), burst + 1);
        QVERIFY(service->requests.isEmpty());
    }
};

// The include below brings in the code moc generates for the class. It is needed because a
// Q_OBJECT class is defined here in a .cpp file and not in a header, and it has to come after the
// class.
LUMEN_TEST_MAIN(TestPublishRun)
#include "tst_publishrun.moc"
