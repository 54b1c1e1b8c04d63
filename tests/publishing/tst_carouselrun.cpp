#include "FakePostingService.h"
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/AheadExport.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Paths.h"
#include "model/Secrets.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// A picture of its own colour and size per medium, so every export differs.
QString picture(int n)
{
    QImage image(120 + 8 * n, 90, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
    for (int x = 0; x < image.width(); x += 9)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(n * 20, 255 - n * 20, 40));
    return test::imageFixture(u"carousel-%1.png"_s.arg(n), image);
}

QString address(int n)
{
    return Fake::accessAddress(n);
}

QByteArray answer(const char *withSingleQuotes)
{
    return QByteArray(withSingleQuotes).replace('\'', '"');
}

} // namespace

// Posts of several media against the stand-in service: every medium is exported and uploaded, then
// one posting request carries their addresses in the post's order; a failed upload posts nothing and
// its retry uploads only what is missing; a run that ended between two uploads or during the request
// is sent again once, under its own key, uploading only what never arrived.
class TestCarouselRun : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;
    QStringList statuses;

    QString historyPath() const { return folder.filePath(u"verlauf.sqlite3"_s); }

    void makeStore()
    {
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.history = history.get();
        store = std::make_unique<PublishStore>(services);
        connect(store.get(), &PublishStore::statusChanged, this, [this] { statuses.append(store->status()); });
        store->aheadExport().setEnabled(false);
        store->setCaption(u"Wochenmarkt 🍓"_s);
        store->setPostType(PostType::post);
        store->setRatio(Ratio::feed);
        store->setChannels({Channel::instagram, Channel::threads});
    }

    QList<QUrl> loadPictures(int count)
    {
        QList<QUrl> urls;
        for (int n = 1; n <= count; ++n)
            urls.append(QUrl::fromLocalFile(picture(n)));
        store->load(urls);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), count, 20000); }();
        return urls;
    }


    void enqueuePosted()
    {
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-1', 'postIds': ["
                                                       " {'platform': 'instagram', 'status': 'success', 'id': 'ig-1'},"
                                                       " {'platform': 'threads', 'status': 'success', 'id': 'th-1'}]}")));
    }

    QStringList paths(qsizetype from = 0) const
    {
        QStringList list;
        for (qsizetype i = from; i < service->requests.size(); ++i)
            list.append(QString::fromLatin1(service->requests[i].method) + u' ' + service->requests[i].path);
        return list;
    }

    // The uploads that reached the stand-in from request `from` on, as "PUT /bucket/<n>", sorted:
    // three go side by side, so their order of arrival is not fixed.
    QStringList uploads(qsizetype from = 0) const
    {
        QStringList list;
        for (const QString &p : paths(from)) {
            if (p.startsWith(u"PUT "_s))
                list.append(p);
        }
        list.sort();
        return list;
    }

    static QStringList puts(const QList<int> &numbers)
    {
        QStringList list;
        for (int n : numbers)
            list << u"PUT /bucket/%1"_s.arg(n);
        list.sort();
        return list;
    }

    // How many requests of one kind reached the stand-in from request `from` on.
    int count(const QString &what, qsizetype from = 0) const
    {
        return int(paths(from).count(what));
    }

    static QJsonArray addresses(const QList<int> &numbers)
    {
        QJsonArray list;
        for (int n : numbers)
            list.append(address(n));
        return list;
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        QFile::remove(historyPath());
        auto credentials = std::make_shared<test::MemoryCredentialStore>();
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        Secrets::install(credentials);
        service = std::make_unique<Fake>();
        desktop = {};
        statuses.clear();
        history = std::make_unique<HistoryStore>(historyPath());
        QVERIFY(history->isOpen());
        makeStore();
    }

    void cleanup()
    {
        store.reset();
        history.reset();
        service.reset();
    }

    // The post's order is the one the user left: the first picture moved to the end goes out last.
    void everyMediumUploadedThenOnePost_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("three") << 3;
        QTest::newRow("ten") << 10;
    }

    void everyMediumUploadedThenOnePost()
    {
        QFETCH(int, count);
        const QList<QUrl> loaded = loadPictures(count);
        store->moveMedium(0, count - 1);
        QList<QUrl> order = loaded.mid(1);
        order.append(loaded.first());

        QList<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.append(n);
        service->routeUploads();
        enqueuePosted();
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);

        QCOMPARE(uploads(), puts(numbers));
        QCOMPARE(this->count(u"GET /api/media/uploadUrl"_s), count);
        QCOMPARE(this->count(u"POST /api/post"_s), 1);
        QCOMPARE(paths().last(), u"POST /api/post"_s); // after every upload
        const QJsonObject body = service->requests.last().json();
        QCOMPARE(body[u"mediaUrls"_s].toArray(), addresses(numbers));
        QVERIFY(!body.contains(u"isVideo"_s));
        QCOMPARE(store->status(), u"Gepostet."_s);
        QVERIFY(statuses.contains(u"Medium 2 von %1 wird hochgeladen …"_s.arg(count)));
        QVERIFY(statuses.contains(u"Medien werden zugeschnitten …"_s));

        // Each upload carried its own medium's export, in the post's order.
        const HistoryEntry entry = history->entries().first();
        QCOMPARE(entry.media.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(entry.media[i].medium.url, order[i]);
            QCOMPARE(entry.media[i].accessUrl, address(i + 1));
            const auto put = std::find_if(service->requests.cbegin(), service->requests.cend(), [i](const Fake::Request &r) {
                return r.method == "PUT" && r.path == u"/bucket/%1"_s.arg(i + 1);
            });
            QCOMPARE(QFileInfo(entry.media[i].exportPath).size(), put->bodySize);
        }
        QCOMPARE(entry.mediaName(), u"%1 Medien"_s.arg(count));
    }

    // An upload failing at medium 3 of 5 posts nothing; the retry uploads 3 to 5 only, nothing is
    // exported again, and the post carries all five addresses in order.
    void failedUploadPostsNothingAndTheRetryUploadsTheRest()
    {
        loadPictures(5);
        // Three go side by side; the third fails while the first two are still on their way, and no
        // further upload starts after it.
        service->routeUploads([](int n) { return n == 3 ? 500 : 200; });
        const auto routed = service->route;
        service->route = [routed](const Fake::Request &r) -> std::optional<Fake::Reply> {
            std::optional<Fake::Reply> reply = routed(r);
            if (reply && r.method == "PUT" && r.path != u"/bucket/3"_s)
                reply->delayMs = 400;
            return reply;
        };
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);
        QCOMPARE(uploads(), puts({1, 2, 3}));
        QCOMPARE(count(u"POST /api/post"_s), 0);
        QCOMPARE(store->lastResults().size(), 2);
        QVERIFY(!store->lastResults().first().ok);
        QCOMPARE(store->failedServiceChannels(), (QList<Channel>{Channel::instagram, Channel::threads}));
        const qsizetype before = service->requests.size();

        service->routeUploads();
        enqueuePosted();
        statuses.clear();
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 60000);
        QCOMPARE(uploads(before), puts({3, 4, 5}));
        QCOMPARE(count(u"GET /api/media/uploadUrl"_s, before), 3);
        QCOMPARE(paths(before).last(), u"POST /api/post"_s);
        QCOMPARE(service->requests.last().json()[u"mediaUrls"_s].toArray(), addresses({1, 2, 3, 4, 5}));
        QVERIFY(!statuses.contains(u"Medien werden zugeschnitten …"_s));
        QCOMPARE(statuses.first(), u"Medium 3 von 5 wird hochgeladen …"_s);
        QCOMPARE(store->status(), u"Gepostet."_s);
    }

    // The program ended (the store gone) between two uploads, or while the posting request was out:
    // at the next start the entry is interrupted and shows what was uploaded; "Erneut senden" checks
    // the addresses it has, uploads only the rest and sends the request once, under the run's key.
    void endedRunIsResentOnce_data()
    {
        QTest::addColumn<int>("uploaded"); // how many media arrived before the end
        QTest::newRow("between two uploads") << 2;
        QTest::newRow("during the posting request") << 5;
    }

    void endedRunIsResentOnce()
    {
        QFETCH(int, uploaded);
        loadPictures(5);
        // The uploads of media after `uploaded` never get an answer, as if the program ended then.
        service->routeUploads();
        const auto uploads = service->route;
        service->route = [uploads, uploaded](const Fake::Request &r) -> std::optional<Fake::Reply> {
            if (r.method == "PUT" && r.path.section(u'/', -1).toInt() > uploaded)
                return Fake::Reply::stall();
            return uploads(r);
        };
        service->enqueue(Fake::Reply::stall());
        store->publish();
        // Every upload that could arrive has arrived and is noted in the entry (and, with all of them,
        // the request is out).
        const auto arrived = [&] {
            const QList<HistoryMedium> media = history->entries().value(0).media;
            for (int i = 0; i < uploaded; ++i) {
                if (media.size() != 5 || media.at(i).accessUrl != address(i + 1))
                    return false;
            }
            return uploaded < 5 || count(u"POST /api/post"_s) == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(arrived(), 60000);
        const QString key = uploaded == 5 ? service->requests.last().json()[u"idempotencyKey"_s].toString() : QString();
        store.reset(); // as a killed process would: nothing more of the run happens

        history = std::make_unique<HistoryStore>(historyPath());
        QCOMPARE(history->interruptedAtOpen().size(), 1);
        const HistoryEntry cut = history->entries().first();
        QCOMPARE(cut.state, HistoryEntry::State::interrupted);
        QCOMPARE(cut.media.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(cut.media[i].accessUrl, i < uploaded ? address(i + 1) : QString());
            QVERIFY(QFileInfo::exists(cut.media[i].exportPath));
        }
        if (!key.isEmpty())
            QCOMPARE(cut.idempotencyKey, key);

        service = std::make_unique<Fake>();
        makeStore();
        // The recorded addresses are the cdn's, which the stand-in does not serve: they are checked
        // at the stand-in under the same path.
        QList<HistoryMedium> media = cut.media;
        for (int i = 0; i < uploaded; ++i)
            media[i].accessUrl = service->url(u"/cdn/m%1.jpg"_s.arg(i + 1)).toString();
        QVERIFY(history->mediaChanged(cut.id, media));
        for (int i = 0; i < uploaded; ++i)
            service->enqueue(Fake::Reply::text(200, {}));
        QList<int> missing;
        for (int n = uploaded + 1; n <= 5; ++n)
            missing.append(n);
        service->routeUploads();
        enqueuePosted();
        store->resendInterrupted(cut.id);
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && !service->requests.isEmpty(), 60000);

        QStringList checked;
        for (int n = 1; n <= uploaded; ++n)
            checked.append(u"HEAD /cdn/m%1.jpg"_s.arg(n));
        QCOMPARE(paths().mid(0, uploaded), checked);
        QCOMPARE(this->uploads(), puts(missing));
        QCOMPARE(count(u"POST /api/post"_s), 1);
        QCOMPARE(paths().last(), u"POST /api/post"_s);
        const QJsonObject body = service->requests.last().json();
        QCOMPARE(body[u"idempotencyKey"_s].toString(), cut.idempotencyKey);
        QJsonArray sent;
        for (int i = 0; i < 5; ++i)
            sent.append(i < uploaded ? media[i].accessUrl : address(i + 1));
        QCOMPARE(body[u"mediaUrls"_s].toArray(), sent);
        const HistoryEntry done = *history->entry(cut.id);
        QCOMPARE(done.state, HistoryEntry::State::done);
        QCOMPARE(history->entries().size(), 1); // the same entry, completed
        QCOMPARE(done.media.last().accessUrl, sent.last().toString());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestCarouselRun test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_carouselrun.moc"
