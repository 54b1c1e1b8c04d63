#include "FakePostingService.h"
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "model/PublishStore.h"
#include "model/Secrets.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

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

QByteArray uploadAddress(const Fake &service)
{
    return QJsonDocument(QJsonObject{{u"uploadUrl"_s, service.url(u"/bucket/clip"_s).toString()},
                                     {u"accessUrl"_s, u"https://cdn.example/clip.mp4"_s}})
        .toJson();
}

} // namespace

class TestPublishRun : public QObject
{
    Q_OBJECT

    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    std::unique_ptr<PublishStore> store;
    QStringList statuses;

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

    void loadMedia(const QString &file, MediaItem::Kind kind)
    {
        store->setMedia(MediaItem{
            QUrl::fromLocalFile(file), kind, {}, {96, 64}, kind == MediaItem::Kind::video ? 0.4 : 0});
    }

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
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        Secrets::set(u"KEY"_s, u"ayrshare.key"_s);
        service = std::make_unique<Fake>();
        desktop = {};
        statuses.clear();
        makeStore(service->apiRoot());
    }

    void videoToThreeNetworks()
    {
        const QString video = clip(true);
        QVERIFY(!video.isEmpty());
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(
            200, "{\"status\": \"success\", \"postIds\": [ {\"platform\": \"instagram\", \"postUrl\": "
                 "\"https://ig/1\"}, {\"platform\": \"twitter\", \"postUrl\": \"https://x/1\"}]}"));
        store->setChannels({Channel::instagram, Channel::tiktok, Channel::x});
        store->setPostType(PostType::reel);
        loadMedia(video, MediaItem::Kind::video);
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
        QVERIFY(progress.count(0.0) >= 2);

        QCOMPARE(statuses, (QStringList{u"Video wird zugeschnitten …"_s, u"Wird hochgeladen …"_s,
                                        u"Wird gepostet …"_s, u"Gepostet."_s}));
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(service->requests.size(), 3);
        QCOMPARE(service->requests[0].path, u"/api/media/uploadUrl"_s);
        QCOMPARE(service->requests[1].method, QByteArray("PUT"));
        QVERIFY(service->requests[1].bodySize > 1000); // the exported MP4
        const QJsonObject job = service->requests[2].json();
        QCOMPARE(job[u"platforms"_s].toArray(), (QJsonArray{u"instagram"_s, u"tiktok"_s, u"twitter"_s}));
        QCOMPARE(job[u"mediaUrls"_s].toArray(), QJsonArray{u"https://cdn.example/clip.mp4"_s});
        QCOMPARE(job[u"isVideo"_s].toBool(), true);
        QCOMPARE(job[u"post"_s].toString(), u"Sommerfest heute!\n#fest"_s);
        QVERIFY(!job.contains(u"scheduleDate"_s));
        QVERIFY(!service->requests[2].has("Profile-Key")); // the starter customer has none
        QCOMPARE(resultLines(), (QStringList{u"Instagram ok https://ig/1"_s, u"TikTok ok Gepostet"_s,
                                             u"X ok https://x/1"_s}));
        QVERIFY(store->showResults());
        QCOMPARE(store->burst(), burst + 1);
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
        QVERIFY(!store->busy());
        QCOMPARE(store->publishProgress(), std::nullopt);
    }

    void onlyWhatsAppWithAnImage()
    {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        loadMedia(test::imageFixture(u"publish.png"_s, picture), MediaItem::Kind::image);
        store->setChannels({Channel::whatsapp});
        store->setPostType(PostType::post);
        store->setRatio(Ratio::feed);
        runToEnd();
        QCOMPARE(statuses, (QStringList{u"Bild wird zugeschnitten …"_s, u"Gepostet."_s}));
        QVERIFY(service->requests.isEmpty());
        QCOMPARE(desktop.revealed.size(), 1);
        QVERIFY(desktop.revealed.first().endsWith(u".jpg"_s));
        QCOMPARE(QImage(desktop.revealed.first()).size(), QSize(1080, 1350));
        QCOMPARE(desktop.opened.size(), 1);
        QVERIFY(desktop.opened.first().toString().startsWith(u"https://wa.me/?text=Sommerfest"_s));
        QCOMPARE(resultLines(),
                 QStringList{u"WhatsApp ok WhatsApp ist offen, der Text ist drin. Die Datei ist im "
                             u"Dateimanager markiert – einfach in den Chat ziehen."_s});
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
    }

    void scheduledWithIndeed()
    {
        const QString video = clip(true);
        service->enqueue(Fake::Reply::json(200, uploadAddress(*service)));
        service->enqueue(Fake::Reply::text(200, ""));
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"scheduled\"}"));
        store->setChannels({Channel::instagram, Channel::indeed});
        store->setPostType(PostType::job);
        store->setWhen(When::later);
        const QDateTime planned = QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC);
        store->setScheduleDate(planned);
        loadMedia(video, MediaItem::Kind::video);
        runToEnd();
        QCOMPARE(statuses, (QStringList{u"Video wird zugeschnitten …"_s, u"Wird hochgeladen …"_s,
                                        u"Wird eingeplant …"_s, u"Eingeplant."_s}));
        QCOMPARE(service->requests.last().json()[u"scheduleDate"_s].toString(), u"2030-05-01T09:30:00Z"_s);
        QCOMPARE(desktop.clipboard, u"Sommerfest heute!\n#fest"_s);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(u"https://employers.indeed.com/"_s)});
        QCOMPARE(resultLines(),
                 (QStringList{u"Instagram ok Eingeplant"_s,
                              u"Indeed ok Text ist kopiert und Indeed ist offen. Auf „Job erstellen“ "
                              u"klicken und mit Strg+V einfügen."_s}));
    }

    void serviceUnreachable()
    {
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
        QVERIFY2(store->lastResults()[0].detail.startsWith(u"Keine Verbindung: "_s),
                 qPrintable(store->lastResults()[0].detail));
        QVERIFY(store->lastResults()[1].ok); // WhatsApp is handed off all the same
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.sounds, QStringList{u"Basso"_s});
        QCOMPARE(store->burst(), burst);
    }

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

    void secondCallWhileBusyDoesNothing()
    {
        service->enqueue(Fake::Reply::json(200, "{\"status\": \"success\"}", 300));
        store->setChannels({Channel::x});
        store->setPostType(PostType::post);
        store->publish();
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);
        QTest::qWait(100);
        QCOMPARE(service->requests.size(), 1);
        QCOMPARE(desktop.sounds, QStringList{u"Hero"_s});
    }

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

LUMEN_TEST_MAIN(TestPublishRun)
#include "tst_publishrun.moc"
