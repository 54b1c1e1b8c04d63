#include "FakePostingService.h"
#include "Fixtures.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/AheadExport.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Secrets.h"
#include "publishing/Ayrshare.h"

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

using Texts = QMap<Channel, QString>;

QByteArray answer(const char *withSingleQuotes)
{
    return QByteArray(withSingleQuotes).replace('\'', '"');
}

QJsonArray platformsOf(const QList<Channel> &channels)
{
    QJsonArray list;
    for (Channel c : channels)
        list.append(*apiName(c));
    return list;
}

} // namespace

// Each network its own words against the stand-in service: the networks that get the same words
// share one request, each request has its own key and is recorded in the run's one entry before the
// first goes; a run ended between two requests is sent again request by request, each under its
// key; a refused request leaves the others' results standing and is the only one retried.
class TestNetworkWords : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;

    QString historyPath() const { return folder.filePath(u"verlauf.sqlite3"_s); }

    void makeStore()
    {
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.history = history.get();
        store = std::make_unique<PublishStore>(services);
        store->aheadExport().setEnabled(false);
        store->setCaption(u"Wochenmarkt am Samstag 🍓"_s);
        store->setPostType(PostType::post);
        store->setRatio(Ratio::feed);
    }

    void loadPicture(const QString &description = {})
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(220, 60, 80));
        store->load({QUrl::fromLocalFile(test::imageFixture(u"markt.png"_s, image))});
        QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), 1, 20000);
        if (!description.isEmpty())
            store->setAltText(0, description);
    }

    void compose(const QList<Channel> &channels, const Texts &texts)
    {
        store->setChannels(ChannelSet(channels.cbegin(), channels.cend()));
        store->setOwnTexts(!texts.isEmpty());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            store->setNetworkText(it.key(), *it);
    }

    QList<QJsonObject> posts(qsizetype from = 0) const
    {
        QList<QJsonObject> list;
        for (qsizetype i = from; i < service->requests.size(); ++i) {
            if (service->requests[i].path == u"/api/post"_s)
                list.append(service->requests[i].json());
        }
        return list;
    }

    void enqueuePosted(int count)
    {
        for (int i = 1; i <= count; ++i)
            service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-%1'}").replace("%1", QByteArray::number(i))));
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
        history = std::make_unique<HistoryStore>(historyPath());
        QVERIFY(history->isOpen());
        makeStore();
        loadPicture();
        service->routeUploads();
    }

    void cleanup()
    {
        store.reset();
        history.reset();
        service.reset();
    }

    void requestsGroupByWords_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QList<QList<Channel>>>("requests");
        const QList<Channel> three{Channel::instagram, Channel::facebook, Channel::linkedin};
        QTest::newRow("one text") << three << Texts{} << QList<QList<Channel>>{three};
        QTest::newRow("three networks, two texts")
            << three << Texts{{Channel::linkedin, u"Ein längerer Absatz für LinkedIn."_s}}
            << QList<QList<Channel>>{{Channel::instagram, Channel::facebook}, {Channel::linkedin}};
        QTest::newRow("adapted to the same words")
            << three << Texts{{Channel::facebook, u"Wochenmarkt am Samstag 🍓"_s}} << QList<QList<Channel>>{three};
        QTest::newRow("two networks with the same own words")
            << three
            << Texts{{Channel::instagram, u"Kurz und bunt"_s}, {Channel::linkedin, u"Kurz und bunt"_s}}
            << QList<QList<Channel>>{{Channel::instagram, Channel::linkedin}, {Channel::facebook}};
        // In the channels' own order, which the requests and the lines keep.
        const QList<Channel> five{Channel::instagram, Channel::tiktok, Channel::facebook, Channel::linkedin,
                                  Channel::threads};
        Texts own;
        for (Channel c : five)
            own.insert(c, u"Nur für "_s + displayName(c));
        QTest::newRow("five networks, five texts")
            << five << own
            << QList<QList<Channel>>{{Channel::instagram}, {Channel::tiktok}, {Channel::facebook},
                                     {Channel::linkedin}, {Channel::threads}};
    }

    void requestsGroupByWords()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(Texts, texts);
        QFETCH(QList<QList<Channel>>, requests);
        compose(channels, texts);
        enqueuePosted(int(requests.size()));
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 30000);

        const QList<QJsonObject> sent = posts();
        QCOMPARE(sent.size(), requests.size());
        QSet<QString> keys;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i][u"platforms"_s].toArray(), platformsOf(requests[i]));
            QCOMPARE(sent[i][u"post"_s].toString(), store->textFor(requests[i].first()));
            keys.insert(sent[i][u"idempotencyKey"_s].toString());
        }
        QCOMPARE(keys.size(), requests.size());

        // One entry holds every request with the key it went under, and one line per channel.
        QCOMPARE(history->entries().size(), 1);
        const HistoryEntry entry = history->entries().first();
        QCOMPARE(entry.state, HistoryEntry::State::done);
        QCOMPARE(entry.requests.size(), requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            QCOMPARE(entry.requests[i].channels, requests[i]);
            QCOMPARE(entry.requests[i].idempotencyKey, sent[i][u"idempotencyKey"_s].toString());
            QCOMPARE(entry.requests[i].state, HistoryRequest::State::answered);
        }
        QCOMPARE(entry.content().texts, texts);
        QCOMPARE(store->lastResults().size(), channels.size());
        for (qsizetype i = 0; i < channels.size(); ++i) {
            QCOMPARE(store->lastResults()[i].channel, displayName(channels[i]));
            QVERIFY(store->lastResults()[i].ok);
        }
    }

    // Instagram takes the first comment and the picture's description; Threads neither, so it gets a
    // request of its own without them.
    void commentAndDescriptionOnlyWhereTaken()
    {
        store->setAltText(0, u"Erdbeeren in einer Holzkiste"_s);
        compose({Channel::instagram, Channel::threads}, {});
        store->setFirstComment(u"#wochenmarkt #erdbeeren"_s);
        enqueuePosted(2);
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 30000);
        const QList<QJsonObject> sent = posts();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0][u"platforms"_s].toArray(), platformsOf({Channel::instagram}));
        QCOMPARE(sent[0][u"firstComment"_s].toObject(), QJsonObject({{u"comment"_s, u"#wochenmarkt #erdbeeren"_s}}));
        QCOMPARE(sent[0][u"instagramOptions"_s].toObject()[u"altText"_s].toArray(),
                 QJsonArray{u"Erdbeeren in einer Holzkiste"_s});
        QCOMPARE(sent[1][u"platforms"_s].toArray(), platformsOf({Channel::threads}));
        QVERIFY(!sent[1].contains(u"firstComment"_s));
        QVERIFY(!QJsonDocument(sent[1]).toJson().contains("altText"));
        QCOMPARE(sent[0][u"post"_s], sent[1][u"post"_s]);
        // Kept with the post, and brought back by reuse.
        const HistoryEntry entry = history->entries().first();
        store->setFirstComment({});
        store->reuse(entry);
        QCOMPARE(store->firstComment(), u"#wochenmarkt #erdbeeren"_s);
        QTRY_COMPARE_WITH_TIMEOUT(store->mediaList().size(), 1, 20000);
        QCOMPARE(store->mediaList().first().altText, u"Erdbeeren in einer Holzkiste"_s);
    }

    // The process ends after the first request was answered, while the second is out and the third
    // still waits. The entry shows which one may have arrived; the re-send sends the second and the
    // third, each under its own key, never the first, and completes the same entry.
    void endedBetweenRequestsIsResentEachUnderItsKey()
    {
        compose({Channel::instagram, Channel::facebook, Channel::linkedin},
                {{Channel::facebook, u"Für Facebook"_s}, {Channel::linkedin, u"Für LinkedIn"_s}});
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-1', 'postIds': "
                                                       "[{'platform': 'instagram', 'status': 'success', "
                                                       "'postUrl': 'https://instagram.example/p/1'}]}")));
        service->enqueue(Fake::Reply::stall());
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(posts().size() == 2, 30000);
        const QList<QJsonObject> first = posts();
        store.reset(); // as a killed process would: nothing more of the run happens

        history = std::make_unique<HistoryStore>(historyPath());
        QCOMPARE(history->interruptedAtOpen().size(), 1);
        const HistoryEntry cut = history->entries().first();
        QCOMPARE(cut.state, HistoryEntry::State::interrupted);
        QCOMPARE(cut.requests.size(), 3);
        QCOMPARE(cut.requests[0].state, HistoryRequest::State::answered);
        QCOMPARE(cut.requests[0].outcomes.size(), 1);
        QCOMPARE(cut.requests[0].outcomes.first().link, u"https://instagram.example/p/1"_s);
        QCOMPARE(cut.requests[1].state, HistoryRequest::State::sent);
        QCOMPARE(cut.requests[2].state, HistoryRequest::State::waiting);
        QCOMPARE(cut.requests[1].idempotencyKey, first[1][u"idempotencyKey"_s].toString());

        service = std::make_unique<Fake>();
        makeStore();
        // The recorded address is the cdn's, which the stand-in does not serve: it is checked at the
        // stand-in under the same path.
        QList<HistoryMedium> media = cut.media;
        media[0].accessUrl = service->url(u"/cdn/m1.jpg"_s).toString();
        QVERIFY(history->mediaChanged(cut.id, media));
        service->enqueue(Fake::Reply::text(200, {}));
        service->routeUploads();
        enqueuePosted(2);
        store->resendInterrupted(cut.id);
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 30000);
        const QList<QJsonObject> again = posts();
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0][u"platforms"_s].toArray(), platformsOf({Channel::facebook}));
        QCOMPARE(again[0][u"idempotencyKey"_s].toString(), cut.requests[1].idempotencyKey);
        QCOMPARE(again[0][u"post"_s].toString(), u"Für Facebook"_s);
        QCOMPARE(again[1][u"platforms"_s].toArray(), platformsOf({Channel::linkedin}));
        QCOMPARE(again[1][u"idempotencyKey"_s].toString(), cut.requests[2].idempotencyKey);
        QCOMPARE(again[1][u"post"_s].toString(), u"Für LinkedIn"_s);

        QCOMPARE(history->entries().size(), 1);
        const HistoryEntry done = *history->entry(cut.id);
        QCOMPARE(done.state, HistoryEntry::State::done);
        QCOMPARE(done.outcomes.size(), 3);
        QCOMPARE(done.outcomes[0].link, u"https://instagram.example/p/1"_s);
        QCOMPARE(store->lastResults().size(), 3);
        for (const PostResult &r : store->lastResults())
            QVERIFY2(r.ok, qPrintable(r.channel + u": "_s + r.detail));
    }

    // The service refuses one request of three: the other two channels' results stand, and the
    // retry sends that request's channel alone, with its own words and a fresh key.
    void refusedRequestIsTheOnlyOneRetried()
    {
        compose({Channel::instagram, Channel::facebook, Channel::linkedin},
                {{Channel::facebook, u"Für Facebook"_s}, {Channel::linkedin, u"Für LinkedIn"_s}});
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-1'}")));
        service->enqueue(Fake::Reply::json(400, answer("{'status': 'error', 'message': 'Seite nicht erreichbar.'}")));
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-3'}")));
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 30000);
        QCOMPARE(posts().size(), 3);
        const QString refusedKey = posts()[1][u"idempotencyKey"_s].toString();
        const QList<PostResult> lines = store->lastResults();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].ok);
        QVERIFY(!lines[1].ok);
        QCOMPARE(lines[1].detail, u"Seite nicht erreichbar."_s);
        QVERIFY(lines[2].ok);
        QCOMPARE(store->failedServiceChannels(), QList<Channel>{Channel::facebook});

        const qsizetype before = service->requests.size();
        enqueuePosted(1);
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 30000);
        const QList<QJsonObject> retried = posts(before);
        QCOMPARE(retried.size(), 1);
        QCOMPARE(retried[0][u"platforms"_s].toArray(), platformsOf({Channel::facebook}));
        QCOMPARE(retried[0][u"post"_s].toString(), u"Für Facebook"_s);
        QVERIFY(retried[0][u"idempotencyKey"_s].toString() != refusedKey);
        QCOMPARE(store->lastResults().size(), 3);
        for (const PostResult &r : store->lastResults())
            QVERIFY(r.ok);
        // The retry is an entry of its own with its one request.
        QCOMPARE(history->entries().size(), 2);
        const HistoryEntry retry = history->entries().first();
        QCOMPARE(retry.kind, HistoryEntry::Kind::retry);
        QCOMPARE(retry.requests.size(), 1);
        QCOMPARE(retry.requests.first().channels, QList<Channel>{Channel::facebook});
    }

    // The networks' options as the service documents them; a post that leaves them alone is sent as
    // it always was.
    void optionsInTheRequest_data()
    {
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<PostType>("type");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QJsonObject>("options"); // PostOptions' form
        QTest::addColumn<QJsonObject>("expected"); // members of the body
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("defaults") << QList<Channel>{Channel::youtube, Channel::tiktok} << PostType::post << true
                                  << QJsonObject{}
                                  << QJsonObject{{u"youTubeOptions"_s, QJsonObject{{u"title"_s, u"T"_s},
                                                                                   {u"visibility"_s, u"public"_s},
                                                                                   {u"shorts"_s, false}}}}
                                  << QStringList{u"tikTokOptions"_s, u"disableComments"_s};
        QTest::newRow("youtube unlisted, for kids")
            << QList<Channel>{Channel::youtube} << PostType::post << true
            << QJsonObject{{u"youtube"_s, QJsonObject{{u"visibility"_s, u"unlisted"_s}, {u"madeForKids"_s, true}}}}
            << QJsonObject{{u"youTubeOptions"_s, QJsonObject{{u"title"_s, u"T"_s},
                                                             {u"visibility"_s, u"unlisted"_s},
                                                             {u"shorts"_s, false},
                                                             {u"madeForKids"_s, true}}}}
            << QStringList{};
        QTest::newRow("tiktok photos for followers, comments off")
            << QList<Channel>{Channel::tiktok} << PostType::post << false
            << QJsonObject{{u"tiktok"_s, QJsonObject{{u"visibility"_s, u"followers"_s}, {u"disableComments"_s, true}}}}
            << QJsonObject{{u"tikTokOptions"_s, QJsonObject{{u"visibility"_s, u"followers"_s}}},
                           {u"disableComments"_s, true}}
            << QStringList{};
        QTest::newRow("tiktok video keeps no visibility")
            << QList<Channel>{Channel::tiktok} << PostType::post << true
            << QJsonObject{{u"tiktok"_s, QJsonObject{{u"visibility"_s, u"private"_s}}}} << QJsonObject{}
            << QStringList{u"tikTokOptions"_s};
        QTest::newRow("tiktok's closed comments stay tiktok's")
            << QList<Channel>{Channel::instagram} << PostType::post << false
            << QJsonObject{{u"tiktok"_s, QJsonObject{{u"disableComments"_s, true}}}} << QJsonObject{}
            << QStringList{u"disableComments"_s};
        QTest::newRow("reel only in reels")
            << QList<Channel>{Channel::instagram} << PostType::reel << true
            << QJsonObject{{u"instagram"_s, QJsonObject{{u"shareReelsFeed"_s, false}}}}
            << QJsonObject{{u"instagramOptions"_s, QJsonObject{{u"shareReelsFeed"_s, false}}}} << QStringList{};
    }

    void optionsInTheRequest()
    {
        QFETCH(QList<Channel>, channels);
        QFETCH(PostType, type);
        QFETCH(bool, video);
        QFETCH(QJsonObject, options);
        QFETCH(QJsonObject, expected);
        QFETCH(QStringList, absent);
        Ayrshare::Job job;
        job.caption = u"Text"_s;
        job.channels = channels;
        job.postType = type;
        job.ratio = Ratio::feed;
        job.mediaURLs = {u"https://cdn.example/m.mp4"_s};
        job.isVideo = video;
        job.youtubeTitle = u"T"_s;
        job.options = PostOptions::fromJson(options);
        const QJsonObject body = Ayrshare::postBody(job);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body.value(it.key()), it.value());
        for (const QString &member : absent)
            QVERIFY2(!body.contains(member), qPrintable(member));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestNetworkWords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_networkwords.moc"
